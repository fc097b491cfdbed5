SELECT Accounts.acctID FROM Accounts WHERE upper(trim(Accounts.acType)) IN ('A', 'L') ORDER BY Accounts.acName
