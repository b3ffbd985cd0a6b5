-- Demo registration: account tavorsoft, password plumcrest (the installation's
-- default account), publishing the loopback address.
-- upassword = hex PBKDF2-HMAC-SHA256(UTF-8 password, usalt, uiterations), 32 bytes.
INSERT INTO UserReg (username, upassword, usalt, uiterations, sIP, lastlogindate) VALUES
    ('tavorsoft', 'bf6d01500a25316d808f646d87a48ba20e10784faefa6b14aed261c58e5bb5a7', '5d1e3c7a9b2f4e6081a3c5e7f9012345', 100000, '127.0.0.1', '2024-01-01');
