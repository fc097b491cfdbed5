-- Level 5: a collation that compares bytes under the name SQLite gives it. citext
-- folds with the database's own locale (Ñ = ñ, and in a Turkish one I = ı), while
-- SQLite's NOCASE folds A-Z only; the look-ups that decide whether an id or a FITID
-- is known add lower(x COLLATE "BINARY"), which folds A-Z only on both engines.
CREATE COLLATION IF NOT EXISTS "BINARY" FROM "C";
