-- Level 8: the counts of movements become records that writers only add to. A row that every
-- writer updated was a lock each held until it committed, so one user's long import kept every
-- other writer of movements waiting, and inside one transaction each update stepped over the
-- versions the ones before it left, so a long run cost the square of its length. Now each
-- movement written, and each statement that changes or removes movements, adds a record of its
-- own in the writer's transaction: no writer touches a row another wrote, and a reader sums
-- the records (a reader folds them into one now and then: "WidestFold"). A reader sees the
-- records with the rows they count, whatever order their writers commit in.
--
-- The triggers of level 7 go first: dropping them locks the movements against every writer
-- until this step commits, so the count taken below is exact.
DROP TRIGGER IF EXISTS AcMovAdded ON AcMov;
DROP TRIGGER IF EXISTS AcMovRemoved ON AcMov;
DROP TRIGGER IF EXISTS AcMovChanged ON AcMov;
DROP TRIGGER IF EXISTS AcMovEmptied ON AcMov;
DROP FUNCTION IF EXISTS AcMovAdded();
DROP FUNCTION IF EXISTS AcMovRemoved();
DROP FUNCTION IF EXISTS AcMovChanged();
DROP FUNCTION IF EXISTS AcMovEmptied();

-- Records have no key: a key drawn from a sequence would be what lastval(), and so
-- last_insert_rowid(), tells after a movement is written, and an index on one would cost
-- each movement a second index entry.
CREATE TABLE AcMovCounted (Movements bigint NOT NULL, Changed bigint NOT NULL);
INSERT INTO AcMovCounted (Movements, Changed)
SELECT COUNT(*), COALESCE((SELECT SUM(Changed) FROM AcMovChanges), 0) FROM AcMov;
DROP TABLE AcMovChanges;
ALTER TABLE AcMovCounted RENAME TO AcMovChanges;

-- Each movement written adds its record before the row is stored: a row refused takes its
-- record with it, and a trigger that runs before the row costs far less than one that runs
-- after the statement.
CREATE FUNCTION AcMovAdded() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed) VALUES (1, 0);
  RETURN NEW;
END
$$;
CREATE TRIGGER AcMovAdded BEFORE INSERT ON AcMov FOR EACH ROW EXECUTE FUNCTION AcMovAdded();

-- A statement that removes movements adds one record, however many it removed.
CREATE FUNCTION AcMovRemoved() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed) SELECT -COUNT(*), COUNT(*) FROM Removed HAVING COUNT(*) > 0;
  RETURN NULL;
END
$$;
CREATE TRIGGER AcMovRemoved AFTER DELETE ON AcMov
REFERENCING OLD TABLE AS Removed FOR EACH STATEMENT EXECUTE FUNCTION AcMovRemoved();

-- Only a change of what a ledger shows counts: a movement's key, account, date, amount and
-- texts, compared as written (a change of letter case shows).
CREATE FUNCTION AcMovChanged() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed)
  SELECT 0, COUNT(*)
  FROM Before LEFT JOIN After ON After.mKey = Before.mKey
  WHERE After.mKey IS NULL
     OR (Before.AcctID::text, Before.DtPosted, Before.TrnAmt, Before.TrnType::text, Before.RefNum::text,
         Before.Originator::text, Before.Payee::text)
        IS DISTINCT FROM
        (After.AcctID::text, After.DtPosted, After.TrnAmt, After.TrnType::text, After.RefNum::text,
         After.Originator::text, After.Payee::text)
  HAVING COUNT(*) > 0;
  RETURN NULL;
END
$$;
CREATE TRIGGER AcMovChanged AFTER UPDATE ON AcMov
REFERENCING OLD TABLE AS Before NEW TABLE AS After FOR EACH STATEMENT EXECUTE FUNCTION AcMovChanged();

-- Emptied at once, it holds no movement and every one it held was removed. No writer of
-- movements runs beside an emptying, so the records it sums are every one there is.
CREATE FUNCTION AcMovEmptied() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed) SELECT -COALESCE(SUM(Movements), 0), 1 FROM AcMovChanges;
  RETURN NULL;
END
$$;
CREATE TRIGGER AcMovEmptied AFTER TRUNCATE ON AcMov
FOR EACH STATEMENT EXECUTE FUNCTION AcMovEmptied();
