// Allocator and atomics.
#include <atomic>
#include <cstdlib>

#include "qor/runtime.h"

namespace qor {

// malloc(0) may return null, which would look like a failed allocation; asking for one byte avoids
// that.
void* qor_alloc(qor_size size) { return std::malloc(size ? size : 1); }
void qor_free(void* p) { std::free(p); }

// Both functions return the value after the change.
qor_int32 qor_atomic_inc(volatile qor_int32* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
qor_int32 qor_atomic_dec(volatile qor_int32* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

}  // namespace qor
