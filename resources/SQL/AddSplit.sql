SELECT Accounts.acName, Accounts.acctID FROM Accounts WHERE upper(trim(Accounts.acType)) IN ('A', 'B', 'L') ORDER BY Accounts.acName, Accounts.acctID
