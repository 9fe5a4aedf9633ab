/*
 * Checks a printf-style formatter that returns a QString, and the conversion of a double to a
 * 64-bit integer that feeds its %lld. Ordinary numbers are compared with the C library's own
 * output, so rounding must agree digit for digit. A second test switches the thread to a locale
 * with decimal commas and expects a point all the same. The last one walks the edges of the
 * integer range, where a plain cast would be undefined.
 */
#include "core/CFormat.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <locale.h>

using namespace kestrune;

namespace {
std::string reference(const char* format, double v)
{
    // 64 bytes are ample for the values used here, the longest of which print as a few characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
} // namespace

TEST(CFormat, WritesNumbersAsSnprintfDoes)
{
    // Binary ties round to even in glibc: 0.5 -> "0", 2.5 -> "2", 84.5 -> "84", 38.25 -> "38.2".
    const double values[] = {0.5, 1.5, 2.5, 84.5, 70.5, 38.25, 38.5, 0.05, 99.95, -0.5, -2.5, 1e-9};
    for (double v : values) {
        EXPECT_EQ(cFormat("%.0f", v).toStdString(), reference("%.0f", v)) << v;
        EXPECT_EQ(cFormat("%.1f", v).toStdString(), reference("%.1f", v)) << v;
        EXPECT_EQ(cFormat("%.1f%%", v).toStdString(), reference("%.1f%%", v)) << v;
    }
    EXPECT_EQ(cFormat("%.0f", 84.5), "84");
    EXPECT_EQ(cFormat("%.0f", 70.5), "70");
    EXPECT_EQ(cFormat("%.1f", 38.25), "38.2");
    EXPECT_EQ(cFormat("%.1f%%", 38.5), "38.5%");
    EXPECT_EQ(cFormat("GMT%+d", 9), "GMT+9");
    EXPECT_EQ(cFormat("GMT%+d", 0), "GMT+0");
    EXPECT_EQ(cFormat("%02d:%02d", 9, 41), "09:41");
    EXPECT_EQ(cFormat("%s dBm", "-45"), "-45 dBm");
    const QString longText = cFormat("%0300d", 7);  // past the stack buffer
    EXPECT_EQ(longText.size(), 300);
    EXPECT_TRUE(longText.endsWith("07"));
}

TEST(CFormat, KeepsThePointWhateverTheUsersLocale)
{
    // Build a decimal-comma locale of our own; skipped where the tools are missing.
    QTemporaryDir dir;
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    // The folder decides, not the exit code, since localedef can report warnings and still write
    // the locale.
    if (!localedef.waitForFinished(60000) || !QDir(dir.path() + "/de_DE.UTF-8").exists())
        GTEST_SKIP() << "localedef cannot build de_DE here";
    // glibc looks in LOCPATH while newlocale() loads; the loaded locale does not need it
    // afterwards, so it is unset at once.
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(nullptr));
    qunsetenv("LOCPATH");
    ASSERT_NE(german, locale_t(nullptr));
    // uselocale() changes this thread alone. The previous locale must be back in use before the
    // German one is freed.
    const locale_t previous = uselocale(german);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 38.5);
    EXPECT_STREQ(buf, "38,5") << "the locale really writes commas";
    EXPECT_EQ(cFormat("%.1f%%", 38.5), "38.5%");
    uselocale(previous);
    freelocale(german);
}

TEST(CFormat, TruncatesForLld)
{
    struct Case {
        double in;
        long long out;
    };
    // Out-of-range values clamp and NaN gives 0. Doubles just below 2^63 are 1024 apart, so the
    // largest is 2^63 - 1024 = 9223372036854774784, which must come through unclamped.
    const Case cases[] = {
        {70.9, 70},
        {-70.9, -70},
        {0.0, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), LLONG_MAX},
        {-std::numeric_limits<double>::infinity(), LLONG_MIN},
        {1e300, LLONG_MAX},
        {-1e300, LLONG_MIN},
        {9223372036854775808.0, LLONG_MAX},  // 2^63, one past the top
        {-9223372036854775808.0, LLONG_MIN},
        {9223372036854774784.0, 9223372036854774784LL},  // the largest double below 2^63
    };
    for (const Case& c : cases)
        EXPECT_EQ(truncatedInt64(c.in), c.out) << c.in;
    // Truncated, not rounded: 85.99 gives 85, where %.0f would print 86.
    EXPECT_EQ(cFormat("%lld", truncatedInt64(85.99)), "85");
}
