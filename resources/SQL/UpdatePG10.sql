-- Level 10: the import page's list index also holds each line's posting account, so that the
-- list read from the index alone tells which lines have one: "Process Known" then finds the
-- lines it may post among those few, not by reading every parked line again.
DROP INDEX IF EXISTS ImpTransListed;
CREATE INDEX IF NOT EXISTS ImpTransListed ON ImpTrans (Payee, AcctID, DtPosted, mKey) INCLUDE (TrnAmt, PostTo);

-- Level 10: a statement that adds movements adds one record of the counts, however many it
-- added, as one that removes or changes them does. Each movement added its own record: after
-- another program's import of a million movements in one statement, the next reader summed a
-- million records and a fold removed them, and the import itself took more than twice as long.
-- Only the rows stored are in the statement's table of them: an insert that stored nothing (one
-- whose key was taken, ON CONFLICT DO NOTHING or DO UPDATE) counts none. A posting adds its
-- movements a statement each, and each costs about what it did.
DROP TRIGGER IF EXISTS AcMovAdded ON AcMov;
CREATE OR REPLACE FUNCTION AcMovAdded() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed) SELECT COUNT(*), 0 FROM Added HAVING COUNT(*) > 0;
  RETURN NULL;
END
$$;
CREATE TRIGGER AcMovAdded AFTER INSERT ON AcMov
REFERENCING NEW TABLE AS Added FOR EACH STATEMENT EXECUTE FUNCTION AcMovAdded();
