SELECT Accounts.mKey FROM Accounts WHERE Accounts.acctID = '[a]'
