-- Folds the records the counts of movements are kept in into one, as their sums: on a server,
-- where each writer adds records of its own (level 8), a reader does this now and then so that
-- summing them stays cheap. One statement: a reader sees the records before or after, never
-- between, and the sums never change. Records another reader is folding are left to it, and
-- records a writer has not committed are not seen, so no writer waits for a fold and no fold
-- waits for another. A book in one file keeps its counts in one row and never needs this.
WITH Folded AS (
  DELETE FROM AcMovChanges
  WHERE ctid = ANY (ARRAY(SELECT ctid FROM AcMovChanges FOR UPDATE SKIP LOCKED))
  RETURNING Movements, Changed)
INSERT INTO AcMovChanges (Movements, Changed)
SELECT SUM(Movements), SUM(Changed) FROM Folded HAVING COUNT(*) > 0
