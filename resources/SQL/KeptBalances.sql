-- Every account's movements summed, as their ids write them, up to the highest key read with the
-- counts of the book: all of them, and those dated on or after the year start, as the current
-- balance and the profit and loss count them. Read from the index that holds each movement's
-- account, date and amount; no text of a movement is read.
SELECT AcMov.AcctID, Total(AcMov.TrnAmt) AS Total,
       Total(CASE WHEN AcMov.DtPosted >= '[d]' THEN AcMov.TrnAmt ELSE 0 END) AS SinceYearStart
FROM AcMov
WHERE AcMov.mKey <= [t]
GROUP BY AcMov.AcctID
