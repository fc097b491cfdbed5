-- The accounts of the given types, with their opening balances, whose ledgers a page lists:
-- the three type letters may repeat one.
SELECT Accounts.acctID, Accounts.opBal
FROM Accounts
WHERE upper(trim(Accounts.acType)) IN ('[t]', '[t]', '[t]')
