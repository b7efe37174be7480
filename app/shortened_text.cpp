#include "shortened_text.h"

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

} // namespace

QString ShortenedText(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    const qsizetype kept = std::max<qsizetype>(maxChars - 1, 0);
    qsizetype head = (kept + 1) / 2;
    qsizetype tailStart = text.size() - (kept - head);
    if (head > 0 && text[head - 1].isHighSurrogate())
        --head;
    if (tailStart < text.size() && text[tailStart].isLowSurrogate())
        ++tailStart;
    return text.left(head) + kEllipsis + text.mid(tailStart);
}
