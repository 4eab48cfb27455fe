#include "startup/number_text.h"

#include <cmath>
#include <limits>

namespace tamsel::number_text {

namespace {

bool is_blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool is_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Parses sign, digits, point, digits, exponent from the start of `s`.
// Returns the number of characters used (0: no number there).
qsizetype parse_number(const QString& s, double& value)
{
    qsizetype i = 0;
    QString text;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        text += s[i++];
    qsizetype digits = 0;
    while (i < s.size() && is_digit(s[i])) {
        text += s[i++];
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        qsizetype point = i;
        QString fraction = QStringLiteral(".");
        ++i;
        qsizetype fraction_digits = 0;
        while (i < s.size() && is_digit(s[i])) {
            fraction += s[i++];
            ++fraction_digits;
        }
        if (digits == 0 && fraction_digits == 0)
            i = point;
        else
            text += fraction;
        digits += fraction_digits;
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent += s[j++];
        qsizetype exponent_digits = 0;
        while (j < s.size() && is_digit(s[j])) {
            exponent += s[j++];
            ++exponent_digits;
        }
        if (exponent_digits > 0) {
            text += exponent;
            i = j;
        }
    }
    bool ok = false;
    value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = 0;
    return i;
}

}  // namespace

double leading_value(const QString& text)
{
    QString packed;
    packed.reserve(text.size());
    for (QChar c : text)
        if (!is_blank(c))
            packed += c;
    double value = 0;
    if (parse_number(packed, value) == 0)
        return 0;
    return value;
}

std::optional<int16> to_int16(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    double value = 0;
    if (parse_number(t, value) != t.size())
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int16>::min() || rounded > std::numeric_limits<int16>::max())
        return std::nullopt;
    return static_cast<int16>(rounded);
}

int round_even(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (rounded > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

QString standard_form(int value)
{
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

}  // namespace tamsel::number_text
