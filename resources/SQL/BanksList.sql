SELECT Accounts.acName, Accounts.acDesc, Accounts.acctID, 'Bank' AS aType, Accounts.opBal, Accounts.CreditLimit FROM Accounts WHERE upper(trim(Accounts.acType)) = 'B' ORDER BY Accounts.acName
