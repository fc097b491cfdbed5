-- Level 12: on a server the book's triggers run with the rights of the book's owner and the
-- book's own schema as their search path, and the writers of the parked lines note themselves
-- without waiting for a transaction another session prepared ("UpdatePG12"). A book in one file
-- has no rights, schemas or prepared transactions: it needs nothing of its own.
SELECT 1;
