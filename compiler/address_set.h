#pragma once
// A set of addresses kept as a plain array: additions are appended, and the
// array is sorted and rid of repeats whenever it has doubled since the last
// time, so that it holds at most about twice the distinct addresses: 8 to 16
// bytes an address. A story with a hundred thousand knots would spend
// several times that in a node-based hash set, and about twice in a
// node_map (16-byte slots, at most three quarters full, twice while it grows),
// at the moment the compile's memory peaks.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace ink::compiler {

template <class T>
class address_set {
public:
    void insert(const T* address) {
        if (!_addresses.empty() && _addresses.back() == address) return;
        _addresses.push_back(address);
        if (_addresses.size() >= 2 * _sorted + 1024) compact();
    }
    bool contains(const T* address) {
        if (_sorted != _addresses.size()) compact();
        return std::binary_search(_addresses.begin(), _addresses.end(), address, std::less<const T*>());
    }

private:
    void compact() {
        std::sort(_addresses.begin(), _addresses.end(), std::less<const T*>());
        _addresses.erase(std::unique(_addresses.begin(), _addresses.end()), _addresses.end());
        _sorted = _addresses.size();
    }

    std::vector<const T*> _addresses;
    std::size_t _sorted = 0;  // the leading addresses that are sorted and distinct
};

}  // namespace ink::compiler
