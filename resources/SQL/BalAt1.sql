SELECT Accounts.opBal FROM Accounts WHERE Accounts.acctID = '[a]'
