SELECT Accounts.acName, Accounts.acctID FROM Accounts ORDER BY Accounts.acName, Accounts.acctID
