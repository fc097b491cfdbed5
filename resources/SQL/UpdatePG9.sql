-- Level 9: the counts of movements keep their folded sums in one row of their own, and each
-- record the writer's transaction, so that a reader never steps over what was folded. A fold
-- used to delete the records it summed and add their sum as a record: the deleted ones stayed
-- in the table until the engine vacuumed it, and every reader's sum stepped over them (after a
-- fold of 200,000 records, 60 to 170 ms a read against 1 ms), and the table could never give
-- back the room of its largest fold.
--
-- Now the folded row holds the sums of every record of the transactions below its horizon,
-- each of which had ended when the horizon was set. A reader adds the records at or above the
-- horizon, read through their index: what lies below, folded, removed or rolled back, it never
-- visits. A fold moves the horizon up to where every transaction below that may write here has
-- ended (AcMovHorizon), adds the records in between and removes them, leaving no live record
-- behind for a vacuum to keep.
-- Writers still only add records in their own transactions: none updates a row, none waits.
--
-- The triggers of level 8 go first: dropping them locks the movements against every writer
-- until this step commits, so the sums taken below are every record there is.
DROP TRIGGER IF EXISTS AcMovAdded ON AcMov;
DROP TRIGGER IF EXISTS AcMovRemoved ON AcMov;
DROP TRIGGER IF EXISTS AcMovChanged ON AcMov;
DROP TRIGGER IF EXISTS AcMovEmptied ON AcMov;
DROP FUNCTION IF EXISTS AcMovAdded();
DROP FUNCTION IF EXISTS AcMovEmptied();

-- The horizon starts where every transaction below has ended: one still open, which may yet
-- write movements, lies at or above it, and so do its records.
CREATE TABLE AcMovFolded (
  mKey bigint PRIMARY KEY,
  Horizon xid8 NOT NULL,
  Movements bigint NOT NULL,
  Changed bigint NOT NULL
);
INSERT INTO AcMovFolded (mKey, Horizon, Movements, Changed)
SELECT 1, pg_snapshot_xmin(pg_current_snapshot()), COALESCE(SUM(Movements), 0), COALESCE(SUM(Changed), 0)
FROM AcMovChanges;
DROP TABLE AcMovChanges;

-- Records still have no key of their own: a key drawn from a sequence would be what lastval()
-- tells after a movement is written. The index on the transaction is what a reader reads by.
CREATE TABLE AcMovChanges (
  Xact xid8 NOT NULL DEFAULT pg_current_xact_id(),
  Movements bigint NOT NULL,
  Changed bigint NOT NULL
);
CREATE INDEX AcMovChangesByXact ON AcMovChanges (Xact);

-- The lowest transaction that may still write records here, as the statement's snapshot saw
-- them: the oldest of those then running that is not known to be of another database (the
-- server numbers its transactions across its databases, and a session of another one never
-- writes here, however long it stays open), or with none the snapshot's end. One whose session
-- cannot be told, or that ended meanwhile, counts as running here: a fold then waits for it.
CREATE FUNCTION AcMovHorizon() RETURNS xid8
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(MIN(Running.Xact), pg_snapshot_xmax(pg_current_snapshot()))
  FROM pg_snapshot_xip(pg_current_snapshot()) AS Running(Xact)
  WHERE NOT EXISTS (
    SELECT 1
    FROM pg_locks AS Held JOIN pg_stat_activity AS Session ON Session.pid = Held.pid
    WHERE Held.locktype = 'transactionid' AND Held.granted AND Held.transactionid = Running.Xact::xid
      AND Session.datname IS DISTINCT FROM current_database() AND Session.datname IS NOT NULL)
$$;

-- The counts as a reader sees them, beside the number of records a fold would fold now. Read
-- in the snapshot of the statement that reads them (a stable function), so they agree with the
-- movements that statement reads. The records are read through the index alone: the planner
-- cannot know how few lie above a horizon it learns only as the statement runs, and a table
-- walked whole would step over every record folded since the last vacuum.
CREATE FUNCTION AcMovCounted() RETURNS TABLE (Movements bigint, Changed bigint, Foldable bigint)
LANGUAGE sql STABLE SET enable_seqscan = off AS $$
  SELECT Folded.Movements + COALESCE(Records.Movements, 0), Folded.Changed + COALESCE(Records.Changed, 0),
         Records.Foldable
  FROM AcMovFolded AS Folded,
       LATERAL (SELECT SUM(Movements) AS Movements, SUM(Changed) AS Changed,
                       COUNT(*) FILTER (WHERE Xact < (SELECT AcMovHorizon())) AS Foldable
                FROM AcMovChanges WHERE Xact >= Folded.Horizon) AS Records
  WHERE Folded.mKey = 1
$$;
CREATE VIEW AcMovCounts AS SELECT Movements, Changed, Foldable FROM AcMovCounted();

-- One statement: it takes the folded row or, when another fold holds it, does nothing; it
-- moves the horizon up to where every transaction below that may write here has ended, so every
-- record in between is final and seen, adds their sums and removes them. It waits for nobody:
-- no writer holds a record it removes, and no other fold runs while it holds the row. Taken after another fold
-- committed, the row is read as that one left it, and only the records above its horizon are
-- folded.
CREATE FUNCTION AcMovFold() RETURNS void
LANGUAGE sql VOLATILE SET enable_seqscan = off AS $$
  WITH Fold AS (
    SELECT Horizon, (SELECT AcMovHorizon()) AS Upto
    FROM AcMovFolded WHERE mKey = 1 FOR UPDATE SKIP LOCKED),
  Sums AS (
    SELECT COALESCE(SUM(Records.Movements), 0) AS Movements, COALESCE(SUM(Records.Changed), 0) AS Changed
    FROM Fold JOIN AcMovChanges AS Records ON Records.Xact >= Fold.Horizon AND Records.Xact < Fold.Upto),
  Removed AS (
    DELETE FROM AcMovChanges USING Fold
    WHERE AcMovChanges.Xact >= Fold.Horizon AND AcMovChanges.Xact < Fold.Upto)
  UPDATE AcMovFolded
  SET Horizon = Fold.Upto, Movements = AcMovFolded.Movements + Sums.Movements,
      Changed = AcMovFolded.Changed + Sums.Changed
  FROM Fold, Sums
  WHERE AcMovFolded.mKey = 1 AND Fold.Upto > Fold.Horizon
$$;

-- Each movement stored adds its record: after the row, so that an insert that stored nothing
-- (one whose key was taken, ON CONFLICT DO NOTHING or DO UPDATE) counts none. It costs a
-- movement about what the trigger before the row did.
CREATE FUNCTION AcMovAdded() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed) VALUES (1, 0);
  RETURN NULL;
END
$$;
CREATE TRIGGER AcMovAdded AFTER INSERT ON AcMov FOR EACH ROW EXECUTE FUNCTION AcMovAdded();

-- Removed and changed movements are counted as at level 8, into the new records.
CREATE TRIGGER AcMovRemoved AFTER DELETE ON AcMov
REFERENCING OLD TABLE AS Removed FOR EACH STATEMENT EXECUTE FUNCTION AcMovRemoved();
CREATE TRIGGER AcMovChanged AFTER UPDATE ON AcMov
REFERENCING OLD TABLE AS Before NEW TABLE AS After FOR EACH STATEMENT EXECUTE FUNCTION AcMovChanged();

-- Emptied at once, it holds no movement and every one it held was removed. No writer of
-- movements runs beside an emptying, so the counts it reads are every one there is.
CREATE FUNCTION AcMovEmptied() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO AcMovChanges (Movements, Changed) SELECT -Movements, 1 FROM AcMovCounts;
  RETURN NULL;
END
$$;
CREATE TRIGGER AcMovEmptied AFTER TRUNCATE ON AcMov
FOR EACH STATEMENT EXECUTE FUNCTION AcMovEmptied();

-- The import page lists every parked line by payee, account and date, keeping its key: read in
-- this index's order, the list comes a piece at a time as the cursor asks, where a sort would
-- first take in every line.
CREATE INDEX IF NOT EXISTS ImpTransListed ON ImpTrans (Payee, AcctID, DtPosted, mKey) INCLUDE (TrnAmt);
