SELECT Accounts.acName, Accounts.acctID FROM Accounts WHERE upper(trim(Accounts.acType)) = 'B' ORDER BY Accounts.acName, Accounts.acctID
