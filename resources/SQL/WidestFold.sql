-- Folds the records the counts of movements are kept in (on a server, where each writer adds
-- records of its own) into the book's folded sums: a reader does this now and then, outside
-- any transaction of its own, so that the records it sums stay few. One statement that waits
-- for nobody and changes no sum (AcMovFold). A book in one file keeps its counts in one row and
-- never needs this.
SELECT AcMovFold()
