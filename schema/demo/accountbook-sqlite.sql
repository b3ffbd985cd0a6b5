-- Privilege records of the demo operators and groups (16 bytes each: function id
-- little-endian, grant bit 0x10 in byte 12; 179 cashier, 180 supervisor, 181 not granted)
-- and operator 003's group list "1|".
UPDATE Operator SET Privilege = X'B3000000000000000000000010000000' WHERE OperatorID = 1;
UPDATE Operator SET Privilege = X'B3000000000000000000000010000000B4000000000000000000000010000000B5000000000000000000000000000000' WHERE OperatorID = 2;
UPDATE Operator SET OperatorGroupType = X'317C' WHERE OperatorID = 3;
UPDATE Operator SET Privilege = X'B3000000000000000000000010000000' WHERE OperatorID = 4;
UPDATE OperatorGroupType SET Privilege = X'B3000000000000000000000010000000' WHERE ID = 1;
UPDATE OperatorGroupType SET Privilege = X'B3000000000000000000000010000000B4000000000000000000000010000000' WHERE ID = 2;
