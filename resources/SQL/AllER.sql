SELECT Accounts.acctID FROM Accounts WHERE upper(trim(Accounts.acType)) IN ('E', 'R') ORDER BY Accounts.acName
