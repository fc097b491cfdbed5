-- The types, references, originators and payees of the movements: of each the first and the
-- last in order and one of the longest, for the room the widest ledger needs. The longest are
-- looked for only once their length is known, and the first found is taken.
SELECT Texts.FirstType, Texts.LastType,
       (SELECT AcMov.TrnType FROM AcMov WHERE LENGTH(AcMov.TrnType) = Texts.TypeLength LIMIT 1) AS LongestType,
       Texts.FirstReference, Texts.LastReference,
       (SELECT AcMov.RefNum FROM AcMov WHERE LENGTH(AcMov.RefNum) = Texts.ReferenceLength LIMIT 1) AS LongestReference,
       Texts.FirstOriginator, Texts.LastOriginator,
       (SELECT AcMov.Originator FROM AcMov WHERE LENGTH(AcMov.Originator) = Texts.OriginatorLength LIMIT 1) AS LongestOriginator,
       Texts.FirstPayee, Texts.LastPayee,
       (SELECT AcMov.Payee FROM AcMov WHERE LENGTH(AcMov.Payee) = Texts.PayeeLength LIMIT 1) AS LongestPayee
FROM (SELECT MIN(AcMov.TrnType) AS FirstType, MAX(AcMov.TrnType) AS LastType, MAX(LENGTH(AcMov.TrnType)) AS TypeLength,
             MIN(AcMov.RefNum) AS FirstReference, MAX(AcMov.RefNum) AS LastReference,
             MAX(LENGTH(AcMov.RefNum)) AS ReferenceLength,
             MIN(AcMov.Originator) AS FirstOriginator, MAX(AcMov.Originator) AS LastOriginator,
             MAX(LENGTH(AcMov.Originator)) AS OriginatorLength,
             MIN(AcMov.Payee) AS FirstPayee, MAX(AcMov.Payee) AS LastPayee, MAX(LENGTH(AcMov.Payee)) AS PayeeLength
      FROM AcMov) AS Texts
