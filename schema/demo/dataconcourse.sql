-- Demo list of account books: the demo book, marked for the registers, and a
-- deleted one that no choice may offer.
INSERT INTO Accountbooks (AccountBooksID, AccountBooksName, CORPNAME, POTransferFlag, DELFLAG, LASTOPENFLAG, GUID) VALUES
    (1, 'Sample1', '禾丰里超市有限公司', 'T', 'F', 'T', '{6F1C2A3E-5B7D-4C8E-9A10-2B3C4D5E6F70}'),
    (2, 'Old2019', '禾丰里超市有限公司(旧帐)', 'F', 'T', 'F', '{0A9B8C7D-6E5F-4A3B-8C2D-1E0F9A8B7C6D}');
