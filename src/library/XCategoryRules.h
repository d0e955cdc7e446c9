#pragma once

#include "library/XLibraryPatch.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// Categories from a patch's parameter values, by a small rules file, one rule a line:
// "Pad: Crescendo >= 80 and Release >= 60", "Solo split: Split = Layer". A condition names a
// parameter as the editor labels it and compares its value (a knob's number, a list entry's
// name, on or off for a switch) with = != < <= > >= (or ≠ ≤ ≥). A patch takes every category
// of which one rule holds, in the order the categories first appear: the same rules give the
// same bank the same categories. Lines that cannot be read are left out and named in Problems.
class XCategoryRules {
public:
    struct XProblem {
        int Line = 0; // from 1
        QString Text;
    };

    XCategoryRules() = default;
    // Source names the file in the problems' texts.
    static XCategoryRules Parse(const QString& text, const QString& source = {});
    // The user's file when there is one, else the installed defaults, else the defaults built
    // into the program. A file that cannot be read is a problem of line 0, and the defaults hold.
    static XCategoryRules Load();
    // $XDG_CONFIG_HOME/Corvanel/categories.txt (~/.config by default).
    static QString UserPath();
    // The installed defaults, corvanel/categories.txt in the system's data folders; empty when
    // none is installed.
    static QString InstalledPath();
    static QString BuiltInText();

    QStringList Categories(const XPatchData& data) const;
    // While the rules name at most MostBits categories: those of Data as bits, bit N for
    // Names()[N], and the categories that such bits stand for, in order. Rows of a library
    // share one list for each set of categories this way.
    static constexpr std::size_t MostBits = 64;
    std::uint64_t Bits(const XPatchData& data) const;
    QStringList Named(std::uint64_t bits) const;
    // Every category the rules name, in order.
    const QStringList& Names() const { return CategoryNames; }
    const std::vector<XProblem>& Problems() const { return ProblemList; }
    // "categories.txt line 3: no parameter is named Cresendo", one a line.
    QString ProblemText() const;
    const QString& Source() const { return SourceText; }

private:
    enum class XCompare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    // One way to read a condition: the byte, the comparison and the value it is compared with.
    struct XTest {
        int Byte = 0;
        XCompare Compare = XCompare::Equal;
        int Value = 0;
    };
    // A condition holds when one of its readings does ("Ensemble" names a switch and a list).
    using XCondition = std::vector<XTest>;
    struct XRule {
        int Category = 0; // into CategoryNames
        std::vector<XCondition> Conditions;
    };

    void ParseLine(const QString& line, int number);
    // One comparison ("Crescendo >= 80"), or nothing with the text of what is wrong in failure.
    static std::optional<XCondition> ParseCondition(const QString& part, QString& failure);
    static XCompare CompareOf(const QString& sign);
    static bool Holds(const XTest& test, const XPatchData& data);
    bool Holds(const XRule& rule, const XPatchData& data) const;

    QStringList CategoryNames;
    std::vector<XRule> Rules;
    std::vector<XProblem> ProblemList;
    QString SourceText;
};
