-- Privilege records of the demo operators and groups (16 bytes each: function id
-- little-endian, grant bit 0x10 in byte 12; 179 cashier, 180 supervisor, 181 not granted)
-- and operator 003's group list "1|".
UPDATE Operator SET Privilege = decode('b3000000000000000000000010000000', 'hex') WHERE OperatorID = 1;
UPDATE Operator SET Privilege = decode('b3000000000000000000000010000000b4000000000000000000000010000000b5000000000000000000000000000000', 'hex') WHERE OperatorID = 2;
UPDATE Operator SET OperatorGroupType = decode('317c', 'hex') WHERE OperatorID = 3;
UPDATE Operator SET Privilege = decode('b3000000000000000000000010000000', 'hex') WHERE OperatorID = 4;
UPDATE OperatorGroupType SET Privilege = decode('b3000000000000000000000010000000', 'hex') WHERE ID = 1;
UPDATE OperatorGroupType SET Privilege = decode('b3000000000000000000000010000000b4000000000000000000000010000000', 'hex') WHERE ID = 2;
