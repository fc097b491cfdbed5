-- Level 6: indexes that no statement reads are dropped; each one cost every posting a
-- write. Ledgers and balances read AcMovBalance, whose leading columns are those of
-- AcMovByAccountDate; daybooks read TransactionsByOriginDate; the daybook totals read
-- AcMovBalance or AcMovByDate rather than AcMovByOriginDate.
DROP INDEX IF EXISTS AcMovByAccountDate;
DROP INDEX IF EXISTS AcMovByOriginDate;
DROP INDEX IF EXISTS TransactionsByDate;
