-- Central registration database, PostgreSQL: the public address that each
-- account-book server publishes under its account.
-- The account password is never stored: upassword holds the hex PBKDF2-HMAC-SHA256
-- key of the UTF-8 password with the account's salt (usalt, hex) and iteration
-- count; callers select the row by username and compare the derived key.
CREATE TABLE UserReg (
    username      varchar(50) PRIMARY KEY,
    upassword     varchar(64) NOT NULL,
    usalt         varchar(64) NOT NULL,
    uiterations   integer NOT NULL DEFAULT 100000,
    sIP           varchar(50),
    lastlogindate varchar(20)
);
