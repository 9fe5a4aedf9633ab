#pragma once
// Tests of the clocks on a computer nine hours ahead of GMT.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace kestrune::test {

class ComputerInTokyo : public ::testing::Test {
protected:
    void SetUp() override
    {
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tokyo"));
    }
    void TearDown() override
    {
        if (hadTz_)
            qputenv("TZ", oldTz_);
        else
            qunsetenv("TZ");
    }
    // The preview moment as the computer in Tokyo forms it: 09:41:00 local.
    static QDateTime nineFortyOne() { return QDateTime(QDate(2026, 3, 14), QTime(9, 41), QTimeZone("Asia/Tokyo")); }

private:
    bool hadTz_ = false;
    QByteArray oldTz_;
};

} // namespace kestrune::test
