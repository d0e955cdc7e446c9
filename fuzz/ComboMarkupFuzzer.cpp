// The item markup of list parameters on any item text. A bad value mark raises the conversion
// error and nothing else; the items keep their texts one line each, sorting only reorders them,
// and every value is found again.

#include "FuzzInput.h"
#include "interface/params/ComboItems.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool OneLine(const QString& text) {
    return !text.contains(u'\r') && !text.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const QString itemText = QString::fromUtf8(input.Rest());

    const TComboItems lines = SplitComboItems(itemText);
    TComboItems items;
    try {
        items = ApplyComboMarkup(lines, flags & 1);
    } catch (const std::runtime_error&) {
        return 0;
    }
    FuzzCheck(items.size() <= lines.size(), "the markup never adds items");
    FuzzCheck(std::all_of(items.begin(), items.end(),
                          [](const XComboItem& item) { return OneLine(item.Text); }),
              "an item is one line");
    for (const XComboItem& item : items) {
        const int found = FindComboValue(items, item.Value);
        FuzzCheck(found >= 0 && items[found].Value == item.Value, "every value is found");
    }
    if (!(flags & 2))
        return 0;
    TComboItems sorted = items;
    SortComboItems(sorted);
    FuzzCheck(std::is_permutation(sorted.begin(), sorted.end(), items.begin(), items.end(),
                                  [](const XComboItem& a, const XComboItem& b) {
                                      return a.Text == b.Text && a.Value == b.Value;
                                  }),
              "sorting keeps every item with its value");
    return 0;
}
