// The device's record of its plane buffers and of the views made of them.
// It holds one reference to each, so a handle it answers for stays valid.
#pragma once

#include <map>
#include <mutex>

#include "compute/cl_device.h"
#include "compute/cl_handles.h"

namespace qor::detail {

class PlaneTable {
public:
    enum class Kind { Plane, ImageView, BufferView, Window };
    struct Record {
        cl_mem base;  // the plane buffer
        PlaneDescriptor desc;
        PlaneWindowRect window;  // what copies and fills address: the whole plane but for a window handle
        unsigned char* mapped;   // the host address of the plane buffer's first byte
    };
    // The record of a whole plane.
    static Record Whole(const Record& plane) {
        return Record{plane.base, plane.desc, PlaneWindowRect{0, 0, plane.desc.width, plane.desc.height},
                      plane.mapped};
    }

    void Add(Kind kind, ClMem mem, const Record& record);
    // A plane, an image view or a window (all start at the descriptor); false otherwise.
    bool FindImage(cl_mem mem, Record* out) const;
    // Drops the reference of a handle of that kind; false when there is none.
    // removed, when given, receives its record.
    bool Remove(Kind kind, cl_mem mem, Record* removed = nullptr);

private:
    struct Entry {
        Kind kind;
        ClMem mem;
        Record record;
    };
    mutable std::mutex m_lock;
    std::map<cl_mem, Entry> m_entries;
};

}  // namespace qor::detail
