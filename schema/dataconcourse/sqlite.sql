-- DataConcourse: the list of account books, the account-book lock table and
-- the server's connection log, SQLite.

-- POTransferFlag 'T' marks the book the registers sell into; DELFLAG 'T' = deleted.
CREATE TABLE Accountbooks (
    AccountBooksID   INTEGER PRIMARY KEY,
    AccountBooksName TEXT NOT NULL,
    CORPNAME         TEXT,
    POTransferFlag   TEXT NOT NULL DEFAULT 'F',
    DELFLAG          TEXT NOT NULL DEFAULT 'F',
    LASTOPENFLAG     TEXT NOT NULL DEFAULT 'F',
    GUID             TEXT NOT NULL
);
CREATE UNIQUE INDEX Accountbooks_Name ON Accountbooks (AccountBooksName);

-- One row per computer using a book; a lock kind is held when its column is exactly 'True'.
CREATE TABLE ExclusiveLock (
    COMPUTERNOIP   TEXT PRIMARY KEY,
    AccountbooksID INTEGER NOT NULL,
    ACCSHARE       TEXT NOT NULL DEFAULT 'True',
    ACCLOCK        TEXT NOT NULL DEFAULT 'False',
    CREDSHARE      TEXT NOT NULL DEFAULT 'False',
    CREDLOCK       TEXT NOT NULL DEFAULT 'False',
    CREDWLOCK      TEXT NOT NULL DEFAULT 'False',
    ASSETLOCK      TEXT NOT NULL DEFAULT 'False',
    SUBINITLOCK    TEXT NOT NULL DEFAULT 'False',
    CWINITLOCK     TEXT NOT NULL DEFAULT 'False',
    ASSETINITLOCK  TEXT NOT NULL DEFAULT 'False',
    BILLLOCK       TEXT NOT NULL DEFAULT 'False',
    SUBLOCK        TEXT NOT NULL DEFAULT 'False',
    PRINTSTYLELOCK TEXT NOT NULL DEFAULT 'False'
);
CREATE INDEX ExclusiveLock_Book ON ExclusiveLock (AccountbooksID);

-- The server's log of register logins. DTime is stamped by the database.
CREATE TABLE Login (
    LogID          INTEGER PRIMARY KEY AUTOINCREMENT,
    ComputerNoUser TEXT,
    AccountID      INTEGER,
    AccountUser    TEXT,
    ComputerNoName TEXT,
    ComputerNoIP   TEXT,
    ConnectPort    INTEGER,
    IsActive       TEXT NOT NULL DEFAULT 'F',
    DTime          TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')),
    LoginTime      TEXT,
    LogoutTime     TEXT
);
CREATE INDEX Login_Address ON Login (ComputerNoIP, IsActive);
CREATE INDEX Login_Book ON Login (AccountID, IsActive);
