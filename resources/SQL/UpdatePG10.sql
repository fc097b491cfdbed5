-- Level 10: the import page's list index also holds each line's posting account, so that the
-- list read from the index alone tells which lines have one: "Process Known" then finds the
-- lines it may post among those few, not by reading every parked line again.
DROP INDEX IF EXISTS ImpTransListed;
CREATE INDEX IF NOT EXISTS ImpTransListed ON ImpTrans (Payee, AcctID, DtPosted, mKey) INCLUDE (TrnAmt, PostTo);
