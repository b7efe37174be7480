#include "natural_order.h"

#include <QCollator>
#include <QLocale>
#include <QFile>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The user's language; where the system names none (the C locale), the language-neutral rules
// rather than a comparison of character codes, which would neither fold case nor read numbers.
QLocale CollationLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

}  // namespace

void SortNaturally(QByteArrayList& names)
{
    QCollator collator(CollationLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A key per name once, rather than the collator's work on every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<std::size_t>(names.size()));
    for (const QByteArray& name : names)
        keys.push_back(collator.sortKey(QFile::decodeName(name)));
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byText = keys[a].compare(keys[b]);
        return byText != 0 ? byText < 0 : names[static_cast<qsizetype>(a)] < names[static_cast<qsizetype>(b)];
    });
    QByteArrayList sorted;
    sorted.reserve(names.size());
    for (std::size_t i : order)
        sorted.append(names[static_cast<qsizetype>(i)]);
    names = std::move(sorted);
}
