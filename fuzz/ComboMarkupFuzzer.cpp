// The item markup of list parameters on any item text. A bad value mark raises the conversion
// error and nothing else; the items keep their texts one line each, sorting only reorders them,
// and every value is found again.

#include "FuzzInput.h"
#include "interface/params/ComboItems.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool OneLine(const QString& Text) {
    return !Text.contains(u'\r') && !Text.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const std::uint8_t Flags = Input.Byte();
    const QString ItemText = QString::fromUtf8(Input.Rest());

    const TComboItems Lines = SplitComboItems(ItemText);
    TComboItems Items;
    try {
        Items = ApplyComboMarkup(Lines, Flags & 1);
    } catch (const std::runtime_error&) {
        return 0;
    }
    FuzzCheck(Items.size() <= Lines.size(), "the markup never adds items");
    FuzzCheck(std::all_of(Items.begin(), Items.end(),
                          [](const XComboItem& Item) { return OneLine(Item.Text); }),
              "an item is one line");
    for (const XComboItem& Item : Items) {
        const int Found = FindComboValue(Items, Item.Value);
        FuzzCheck(Found >= 0 && Items[Found].Value == Item.Value, "every value is found");
    }
    if (!(Flags & 2))
        return 0;
    TComboItems Sorted = Items;
    SortComboItems(Sorted);
    FuzzCheck(std::is_permutation(Sorted.begin(), Sorted.end(), Items.begin(), Items.end(),
                                  [](const XComboItem& A, const XComboItem& B) {
                                      return A.Text == B.Text && A.Value == B.Value;
                                  }),
              "sorting keeps every item with its value");
    return 0;
}
