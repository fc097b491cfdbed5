#pragma once

#include "support/TestMoney.h"

#include "db/DBAccounts.h"

#include <QString>
#include <gtest/gtest.h>

// Adds an account to the open book, named and described alike; the case fails when it is
// not stored.
inline void AddTestAccount(const QString& id, const QString& name, const QString& type, const char* opBal)
{
    DBAccounts account;
    account.acName = name;
    account.acDesc = name;
    account.acctID = id;
    account.acType = type;
    account.opBal = Money(opBal);
    ASSERT_TRUE(account.SaveData()) << id.toStdString();
    ASSERT_GT(account.mKey(), 0) << id.toStdString();
}
