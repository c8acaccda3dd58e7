// Lists of object pointers in insertion order.
#pragma once

#include <algorithm>
#include <vector>

namespace oxa {

// Removes the first entry equal to item, when present.
template <class T>
void EraseFirst(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace oxa
