SELECT Accounts.opBal FROM Accounts WHERE Accounts.acctID = '[a]' AND lower(Accounts.acctID COLLATE "BINARY") = lower('[a]' COLLATE "BINARY")
