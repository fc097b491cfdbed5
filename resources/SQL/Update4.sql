-- Level 4: indexes for balances, ledgers, daybooks and the duplicate test of imports.
-- Ledgers read a period of one account in date order; balances read the amounts
-- of one account from an index that carries them, without touching the table.
CREATE INDEX IF NOT EXISTS AccountsByID ON Accounts (acctID);
CREATE INDEX IF NOT EXISTS AccountsByType ON Accounts (acType);
CREATE INDEX IF NOT EXISTS AccountsByName ON Accounts (acName);
CREATE INDEX IF NOT EXISTS AcMovByAccountDate ON AcMov (AcctID, DtPosted);
CREATE INDEX IF NOT EXISTS AcMovBalance ON AcMov (AcctID, DtPosted, TrnAmt);
CREATE INDEX IF NOT EXISTS AcMovByTransaction ON AcMov (TranID);
CREATE INDEX IF NOT EXISTS AcMovByAccountFITID ON AcMov (AcctID, FITID);
CREATE INDEX IF NOT EXISTS AcMovByOriginDate ON AcMov (Originator, DtPosted);
CREATE INDEX IF NOT EXISTS AcMovByDate ON AcMov (DtPosted);
CREATE INDEX IF NOT EXISTS TransactionsByOriginDate ON Transactions (Origin, DtPosted);
CREATE INDEX IF NOT EXISTS TransactionsByDate ON Transactions (DtPosted);
CREATE INDEX IF NOT EXISTS ImpTransByAccountFITID ON ImpTrans (AcctID, FITID);
CREATE INDEX IF NOT EXISTS ImpTransByPostTo ON ImpTrans (PostTo);
