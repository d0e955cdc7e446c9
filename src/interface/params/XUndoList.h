#pragma once

#include <vector>

// Earlier values of one binder, newest on top. There is no redo: taking a value back never
// pushes.
template <typename T> class XUndoList {
public:
    // Skips a value equal to the top entry, so repeated resets leave one entry.
    void Push(T value) {
        if (!Entries.empty() && Entries.back() == value)
            return;
        Entries.push_back(value);
    }
    // A finished drag records where it started even when that equals the top entry.
    void Append(T value) { Entries.push_back(value); }
    bool Empty() const { return Entries.empty(); }
    T Top() const { return Entries.back(); }
    void Pop() { Entries.pop_back(); }
    void Clear() { Entries.clear(); }
    std::size_t Size() const { return Entries.size(); }

private:
    std::vector<T> Entries;
};
