-- Demo account book: a small shop a cashier can sell from at once.
-- Runs on both engines after schema/accountbook/<engine>.sql; the few values
-- that need engine-specific literals (the privilege bytes) follow in
-- accountbook-<engine>.sql.
--
-- Operators (code / password / rights):
--   001 / 1111 / cashier (own privilege record)
--   002 / 2222 / cashier and supervisor (own privilege records)
--   003 / 收银 / cashier through group 1 (the password is Chinese: digest of its GBK bytes)
--   004 / 4444 / disabled account
--   999 / 9999 / system manager (all rights)
-- Tills: 001 registered (given), 002 free for registering, 003 disabled.
-- Members: 8800001 member price, 8800002 discount member with stored value
-- (card password 1234), 8800003 expired, 8800004 reported lost.
-- Scale labels: 28 + five-character scale code + amount in cents (5 digits) + check digit.

INSERT INTO AccountSetup (SetupID, OpTionName, OptionValue, Memo) VALUES
    (1, 'WeightPreCode', '28', '电子秤条码前缀'),
    (2, 'WeightIsAmount', '0', '电子秤条码含金额'),
    (3, 'POSCLIENTCOMMODITYNAME', '1', '前台显示货品全名'),
    (4, 'ACCTYPE', '1', '按批次管理'),
    (5, 'FILIALEID', '1', '本店分支机构');

INSERT INTO AccountState (StateID, Status, Version, POSYear, POSMon, POSStoreID) VALUES (1, 1, '9.21', 2024, 1, 1);

INSERT INTO FILIALEREG (FilialeID, Code, Name) VALUES (1, '01', '禾丰里超市总店');

INSERT INTO Store (StoreID, Code, Name, FilialeID) VALUES
    (1, '01', '一号店卖场', 1),
    (2, '02', '中心仓库', 1);

INSERT INTO ComputerNo (ComputerNoID, Code, Name, FilialeID, StoreID, Enabled, MaxLogID) VALUES
    (1, '001', '一号收银台', 1, 1, 'T', 1),
    (2, '002', '二号收银台', 1, 1, 'T', 0),
    (3, '003', '三号收银台', 1, 1, 'F', 0);

INSERT INTO Class (ClassID, ClassCode, ClassName, IsUpComplete) VALUES
    (1, '01', '早班', 0),
    (2, '02', '中班', 0),
    (3, '03', '晚班', 0);

INSERT INTO Operator (OperatorID, OperatorCode, OperatorName, Pass, Descript, MustChangePass, IsUse, CanChangePass, IsUpComplete, SysManager) VALUES
    (1, '001', '张丽', 'b59c67bf196a4758191e42f76670ceba', '收银员', 0, 0, 0, 0, 0),
    (2, '002', '王建国', '934b535800b1cba8f96a5d72f72f1611', '店长', 0, 0, 0, 0, 0),
    (3, '003', '周晓梅', '83a1233f657b9567fe13eb9bd6ee5ed9', '收银员', 0, 0, 0, 0, 0),
    (4, '004', '李娜', 'dbc4d84bfcfe2284ba11beffb853a8c4', '已离职', 0, 1, 0, 0, 0),
    (9, '999', '系统管理员', 'fa246d0262c3925617b0c72bb20eeb1d', '系统管理员', 0, 0, 0, 0, 1);

INSERT INTO OperatorGroupType (ID, GroupName, Descript) VALUES
    (1, '收银组', '收银权限'),
    (2, '店长组', '收银及柜长权限');

INSERT INTO Employee (EmployeeID, Department, EmployeeTypeID, EmpCode, Name, Duty, Pay, Sex, IsUpComplete, sign) VALUES
    (1, 1, 1, '101', '刘芳', '营业员', 3200, '女', 0, 'T'),
    (2, 1, 1, '102', '陈强', '营业员', 3200, '男', 0, 'T'),
    (3, 1, 1, '103', '赵敏', '营业员', 3000, '女', 0, 'F');

INSERT INTO CommodityType (CommodityTypeID, Code, Name) VALUES
    (1, '01', '饮料'),
    (2, '02', '食品'),
    (3, '03', '日用品'),
    (4, '04', '药品及器械'),
    (5, '05', '生鲜');

INSERT INTO Commodity (CommodityID, Code, Abbreviation, Name, Kind, Closed, CostMeansTypeID, CommodityTypeID,
                       Factory, Spec, StorePlace, PYASSIST, ApprovalNo, PhysicType, TradeMark, MedArchivesNo, IsUpComplete) VALUES
    (1, '20001', '矿泉水', '天然矿泉水550ml', 3, 'F', 1, 1, '浙江千溪饮品厂', '550ml', 'A1-01', 'TRKQS', NULL, NULL, NULL, NULL, 0),
    (2, '20002', '冰红茶', '冰红茶饮料500ml', 3, 'F', 1, 1, '福建清源食品有限公司', '500ml', 'A1-02', 'BHCYL', NULL, NULL, NULL, NULL, 0),
    (3, '20003', '纯牛奶', '纯牛奶250ml', 3, 'F', 1, 1, '内蒙古青原乳业', '250ml', 'A1-03', 'CNN', NULL, NULL, NULL, NULL, 0),
    (4, '20004', '橙汁', '鲜榨风味橙汁1L', 3, 'F', 1, 1, '广东南岭果业', '1L', 'A1-04', 'XZFWCZ', NULL, NULL, NULL, NULL, 0),
    (5, '20005', '酸奶', '原味酸奶200g', 3, 'F', 1, 1, '内蒙古青原乳业', '200g', 'A1-05', 'YWSN', NULL, NULL, NULL, NULL, 0),
    (6, '20006', '可乐', '罐装可乐330ml', 3, 'F', 1, 1, '上海申江饮料厂', '330ml', 'A1-06', 'GZKL', NULL, NULL, NULL, NULL, 0),
    (7, '20101', '面包', '手撕面包', 3, 'F', 1, 2, '本地烘焙坊', '400g', 'B1-01', 'SSMB', NULL, NULL, NULL, NULL, 0),
    (8, '20102', '苏打饼干', '苏打饼干400g', 3, 'F', 1, 2, '河北麦香食品', '400g', 'B1-02', 'SDBG', NULL, NULL, NULL, NULL, 0),
    (9, '20103', '挂面', '鸡蛋挂面1kg', 3, 'F', 1, 2, '河南中原面业', '1kg', 'B1-03', 'JDGM', NULL, NULL, NULL, NULL, 0),
    (10, '20104', '花生油', '压榨花生油5L', 3, 'F', 1, 2, '山东鲁丰粮油', '5L', 'B2-01', 'YZHSY', NULL, NULL, NULL, NULL, 0),
    (11, '20105', '老陈醋', '山西老陈醋500ml', 3, 'F', 1, 2, '山西晋阳醋坊', '500ml', 'B2-02', 'SXLCC', NULL, NULL, NULL, NULL, 0),
    (12, '20106', '生抽', '生抽酱油500ml', 3, 'F', 1, 2, '广东珠江调味品厂', '500ml', 'B2-03', 'SCJY', NULL, NULL, NULL, NULL, 0),
    (13, '20107', '水饺', '猪肉白菜水饺1kg', 3, 'F', 1, 2, '郑州冷鲜食品', '1kg', 'C1-01', 'ZRBCSJ', NULL, NULL, NULL, NULL, 0),
    (14, '20108', '牛肉干', '五香牛肉干100g', 3, 'F', 1, 2, '内蒙古草原食品', '100g', 'B3-01', 'WXNRG', NULL, NULL, NULL, NULL, 0),
    (15, '20109', '威化', '巧克力威化饼干', 3, 'F', 1, 2, '东莞甜心食品', '150g', 'B3-02', 'QKLWHBG', NULL, NULL, NULL, NULL, 0),
    (16, '20110', '月饼礼盒', '中秋月饼礼盒', 3, 'T', 1, 2, '苏州桂香斋', '8枚', 'B3-03', 'ZQYBLH', NULL, NULL, NULL, NULL, 0),
    (17, '20111', '购物袋', '环保购物袋', 3, 'F', 1, 3, '本店', '大号', '收银台', 'HBGWD', NULL, NULL, NULL, NULL, 0),
    (18, '30001', '抽纸', '三层抽纸120抽', 3, 'F', 1, 3, '江西竹韵纸业', '6包/提', 'D1-01', 'SCCZ', NULL, NULL, NULL, NULL, 0),
    (19, '30002', '洗衣液', '薰衣草洗衣液2kg', 3, 'F', 1, 3, '广州洁丽日化', '2kg', 'D1-02', 'XYCXYY', NULL, NULL, NULL, NULL, 0),
    (20, '30003', '牙膏', '草本牙膏120g', 3, 'F', 1, 3, '云南百草日化', '120g', 'D1-03', 'CBYG', NULL, NULL, NULL, NULL, 0),
    (21, '30004', '洗发水', '去屑洗发水400ml', 3, 'F', 1, 3, '广州洁丽日化', '400ml', 'D1-04', 'QXXFS', NULL, NULL, NULL, NULL, 0),
    (22, '30005', '香皂', '檀香香皂', 3, 'F', 1, 3, '上海海鸥日化', '125g', 'D1-05', 'TXXZ', NULL, NULL, NULL, NULL, 0),
    (23, '30006', '电池', '5号碱性电池4粒', 3, 'F', 1, 3, '宁波恒力电池', '4粒/卡', 'D2-01', '5HJXDC', NULL, NULL, NULL, NULL, 0),
    (24, '30007', '保鲜袋', '中号保鲜袋', 3, 'F', 1, 3, '温州家美塑料', '100只', 'D2-02', 'ZHBXD', NULL, NULL, NULL, NULL, 0),
    (25, '30008', '纸杯', '一次性纸杯50只', 3, 'F', 1, 3, '江西竹韵纸业', '250ml', 'D2-03', 'YCXZB', NULL, NULL, NULL, NULL, 0),
    (26, '50001', '感冒灵', '复方感冒灵颗粒', 3, 'F', 2, 4, '广西桂林南山制药', '10g*9袋', 'E1-01', 'FFGMLKL', '国药准字Z45020001', '中成药', '南山', 'YB2024001', 0),
    (27, '50002', '布洛芬', '布洛芬缓释胶囊', 3, 'F', 2, 4, '湖北江汉制药', '0.3g*20粒', 'E1-02', 'BLFHSJN', '国药准字H42020002', '化学药', '江汉', 'YB2024002', 0),
    (28, '50003', '维C片', '维生素C片', 3, 'F', 2, 4, '山东齐鲁康泰药业', '100mg*100片', 'E1-03', 'WSSCP', '国药准字H37020003', '化学药', '康泰', 'YB2024003', 0),
    (29, '50004', '外科口罩', '一次性医用外科口罩', 3, 'F', 2, 4, '河南安康医疗器械', '10只/包', 'E2-01', 'YCXYYWKKZ', '豫械注准20242140004', '医疗器械', '安康', 'YB2024004', 0),
    (30, '50005', '创可贴', '防水创可贴', 3, 'F', 1, 4, '浙江康护医疗', '100片', 'E2-02', 'FSCKT', '浙械备20240005', '医疗器械', '康护', 'YB2024005', 0),
    (31, '50006', '板蓝根', '板蓝根颗粒', 3, 'F', 2, 4, '广西桂林南山制药', '10g*20袋', 'E1-04', 'BLGKL', '国药准字Z45020006', '中成药', '南山', 'YB2024006', 0),
    (32, '10001', '苹果', '红富士苹果', 3, 'F', 1, 5, '陕西洛川果园', '散装', 'F1-01', 'HFSPG', NULL, NULL, NULL, NULL, 0),
    (33, '10002', '五花肉', '鲜猪五花肉', 3, 'F', 1, 5, '本地冷鲜肉联厂', '散装', 'F2-01', 'XZWHR', NULL, NULL, NULL, NULL, 0),
    (34, '10003', '大米', '东北散装大米', 3, 'F', 1, 5, '黑龙江五常粮库', '散装', 'F3-01', 'DBSZDM', NULL, NULL, NULL, NULL, 0),
    (35, '10004', '鸡蛋', '农家鲜鸡蛋', 3, 'F', 1, 5, '本地蛋鸡场', '散装', 'F3-02', 'NJXJD', NULL, NULL, NULL, NULL, 0);

INSERT INTO CommodityUnit (UnitID, CommodityID, UnitName, Rate, BarCode, WeightCode, SPrice, VipPrice, PPrice, IsUpComplete) VALUES
    (1, 1, '瓶', 1, '6973112000104', NULL, 2.00, NULL, 1.50, 0),
    (2, 1, '箱', 24, '6973112000111', NULL, 42.00, NULL, 31.50, 0),
    (3, 2, '瓶', 1, '6973112000203', NULL, 3.00, NULL, 2.25, 0),
    (4, 3, '盒', 1, '6973112000302', NULL, 3.50, NULL, 2.62, 0),
    (5, 3, '提', 12, '6973112000319', NULL, 39.00, NULL, 29.25, 0),
    (6, 4, '瓶', 1, '6973112000401', NULL, 8.50, NULL, 6.38, 0),
    (7, 5, '杯', 1, '6973112000500', NULL, 4.50, 4.00, 3.38, 0),
    (8, 6, '罐', 1, '6973112000609', NULL, 2.50, NULL, 1.88, 0),
    (9, 7, '袋', 1, '6973122010100', NULL, 6.80, NULL, 5.10, 0),
    (10, 8, '盒', 1, '6973122010209', NULL, 12.90, 11.50, 9.68, 0),
    (11, 9, '包', 1, '6973122010308', NULL, 7.50, NULL, 5.62, 0),
    (12, 10, '桶', 1, '6973122010407', NULL, 79.90, NULL, 59.93, 0),
    (13, 11, '瓶', 1, '6973122010506', NULL, 9.80, NULL, 7.35, 0),
    (14, 12, '瓶', 1, '6973122010605', NULL, 8.60, NULL, 6.45, 0),
    (15, 13, '袋', 1, '6973122010704', NULL, 22.80, NULL, 17.10, 0),
    (16, 14, '袋', 1, '6973122010803', NULL, 19.90, 17.90, 14.92, 0),
    (17, 15, '盒', 1, '6973122010902', NULL, 15.50, NULL, 11.62, 0),
    (18, 16, '盒', 1, '6973122011008', NULL, 88.00, NULL, 66.00, 0),
    (19, 17, '个', 1, '6973132011104', NULL, 0.00, NULL, 0.00, 0),
    (20, 18, '提', 1, '6973133000107', NULL, 15.90, NULL, 11.93, 0),
    (21, 19, '瓶', 1, '6973133000206', NULL, 29.90, NULL, 22.42, 0),
    (22, 20, '支', 1, '6973133000305', NULL, 11.80, NULL, 8.85, 0),
    (23, 21, '瓶', 1, '6973133000404', NULL, 36.50, 32.00, 27.38, 0),
    (24, 22, '块', 1, '6973133000503', NULL, 4.20, NULL, 3.15, 0),
    (25, 23, '卡', 1, '6973133000602', NULL, 9.90, NULL, 7.43, 0),
    (26, 24, '卷', 1, '6973133000701', NULL, 6.50, NULL, 4.88, 0),
    (27, 25, '包', 1, '6973133000800', NULL, 5.50, NULL, 4.12, 0),
    (28, 26, '盒', 1, '6973145000102', NULL, 15.00, NULL, 11.25, 0),
    (29, 27, '盒', 1, '6973145000201', NULL, 18.50, NULL, 13.88, 0),
    (30, 28, '瓶', 1, '6973145000300', NULL, 6.00, NULL, 4.50, 0),
    (31, 29, '包', 1, '6973145000409', NULL, 9.90, NULL, 7.43, 0),
    (32, 30, '盒', 1, '6973145000508', NULL, 12.00, NULL, 9.00, 0),
    (33, 31, '盒', 1, '6973145000607', NULL, 12.80, NULL, 9.60, 0),
    (34, 32, '公斤', 1, NULL, '10001', 8.80, NULL, 6.60, 0),
    (35, 33, '公斤', 1, NULL, '10002', 26.00, NULL, 19.50, 0),
    (36, 34, '公斤', 1, NULL, '10003', 4.60, NULL, 3.45, 0),
    (37, 35, '公斤', 1, NULL, '10004', 11.20, 10.40, 8.40, 0);

INSERT INTO Storehouse (CommodityID, StoreID, Storehouse) VALUES
    (1, 1, 157.000),
    (2, 1, 194.000),
    (3, 1, 231.000),
    (4, 1, 268.000),
    (5, 1, 305.000),
    (6, 1, 142.000),
    (7, 1, 179.000),
    (8, 1, 216.000),
    (9, 1, 253.000),
    (10, 1, 290.000),
    (11, 1, 127.000),
    (12, 1, 164.000),
    (13, 1, 201.000),
    (14, 1, 238.000),
    (15, 1, 275.000),
    (16, 1, 312.000),
    (17, 1, 149.000),
    (18, 1, 186.000),
    (19, 1, 223.000),
    (20, 1, 260.000),
    (21, 1, 297.000),
    (22, 1, 134.000),
    (23, 1, 171.000),
    (24, 1, 208.000),
    (25, 1, 245.000),
    (26, 1, 282.000),
    (27, 1, 319.000),
    (28, 1, 156.000),
    (29, 1, 193.000),
    (30, 1, 230.000),
    (31, 1, 267.000),
    (32, 1, 304.000),
    (33, 1, 141.000),
    (34, 1, 178.000),
    (35, 1, 215.000);

-- Batches in stock. Store 1 sells them; one batch of 50001 is used up, one of 50003 lies in store 2.
INSERT INTO DetailBillFluxion (BillKind, StoreID, CommodityID, BatchCode, ValidDate, InvoiceDate, InOutFlag, InQty, RefQty, BatchNoCitationID) VALUES
    (1, 1, 26, 'B240301', '2026-02-28', '2024-03-01 09:00:00.000', 1, 60, 12, NULL),
    (1, 1, 26, 'B240615', '2026-06-14', '2024-06-15 09:00:00.000', 1, 80, 0, NULL),
    (1, 1, 26, 'B231101', '2025-10-31', '2023-11-01 09:00:00.000', 1, 30, 30, NULL),
    (1, 1, 27, 'L20240412', '2027-04-11', '2024-04-12 10:00:00.000', 1, 40, 5, NULL),
    (1, 1, 28, 'VC240520', '2026-05-19', '2024-05-20 10:00:00.000', 1, 100, 20, NULL),
    (1, 2, 28, 'VC240801', '2026-07-31', '2024-08-01 10:00:00.000', 1, 200, 0, NULL),
    (1, 1, 29, 'KZ240701', '2027-06-30', '2024-07-01 10:00:00.000', 1, 300, 45, NULL),
    (1, 1, 31, 'BLG240210', '2026-02-09', '2024-02-10 10:00:00.000', 1, 50, 8, NULL);

-- Timed price reductions: three in force, one expired.
INSERT INTO CommodityDiscountount (CommodityDiscountOuntID, Code, FilialeID, InvoiceDate, OperatorID, Operator, RatiFierID, Flag, PrintStyleID, Memo) VALUES
    (1, 'TJ240101', 1, '2024-01-01 08:00:00.000', 2, '王建国', 2, 1, 0, '长期特价'),
    (2, 'TJ240115', 1, '2024-01-15 08:00:00.000', 2, '王建国', 2, 1, 0, '春节特价');

INSERT INTO CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, UnitID, UnitPrice, Rate, StartDate, EndDate, UseFlag, SPRice, Quantity) VALUES
    (1, 1, 4, 6, 6.80, 0.8, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 1, 8.50, 0),
    (1, 2, 10, 12, 69.90, 0.875, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 1, 79.90, 0),
    (1, 3, 19, 21, 24.90, 0.833, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 1, 29.90, 0),
    (2, 1, 6, 8, 1.50, 0.6, '2024-01-15 00:00:00.000', '2024-02-15 00:00:00.000', 1, 2.50, 0);

INSERT INTO Discount (ID, Name, Rate, SubJectID, IsUpComplete) VALUES
    (1, '会员九折', 0.9, NULL, 0),
    (2, '会员九五折', 0.95, NULL, 0);

INSERT INTO VIP (VIPID, CODE, NAME, PHONE, VIPTYPE, BUILDDATE, VALIDITYTO, ISVALIDIT, DiscountID, TotalAmount, StoreMoney, InitStoreMoney, VPassword, IsUpComplete) VALUES
    (1, '8800001', '陈静', '13800001111', 2, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 1, NULL, 1234, 0, 0, NULL, 0),
    (2, '8800002', '刘洋', '13900002222', 1, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 1, 1, 5600, 0, 500, '81dc9bdb52d04dc20036dbd8313ed055', 0),
    (3, '8800003', '孙伟', '13700003333', 2, '2022-01-01 00:00:00.000', '2023-12-31 00:00:00.000', 1, NULL, 800, 0, 0, NULL, 0),
    (4, '8800004', '吴芳', '13600004444', 1, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 3, 2, 300, 0, 0, NULL, 0);

INSERT INTO VipDec (VipDecID, VIPID, DecAmount, InvoiceDate, Memo) VALUES
    (1, 1, 200, '2024-03-08 10:00:00.000', '积分兑换');

INSERT INTO SetVIPPoint (VipRate, VipToMoneyCondition, VipToMoneyValue) VALUES (10, 1000, 10);

-- The book keeps StoreMoney from the movements: card 8800002 holds its 500 top-up.
INSERT INTO VipStoreMoney (VipID, StoreAmount, InvoiceDate, Memo) VALUES
    (2, 500, '2024-01-01 09:00:00.000', '开卡充值');

-- User-report catalogue: a few data views over the sales and the stock.
INSERT INTO MAKEMAKEREPORTDATAVIEWTYPE (Type_ID, Type_Name) VALUES
    (1, '销售管理'),
    (2, '仓库管理'),
    (99, '基础资料');

INSERT INTO MAKEREPORTDATAVIEW (View_Id, View_Name, Type_ID, Visible) VALUES
    ('PosComputerBill', '销售单', 1, 1),
    ('PosComputerBillDetail', '销售明细', 1, 1),
    ('Storehouse', '库存', 2, 1),
    ('DetailBillFluxion', '库存流水', 2, 1),
    ('Commodity', '商品', 99, 1);

INSERT INTO MAKEREPORTSELECTFIELD (View_Id, CName, EName, Order_Id) VALUES
    ('PosComputerBill', '单号', 'bilLevelCode', 1),
    ('PosComputerBill', '时间', 'billtime', 2),
    ('PosComputerBill', '金额', 'amount', 3),
    ('PosComputerBill', '收银员', 'OperatorID', 4),
    ('PosComputerBillDetail', '单号', 'bilLevelCode', 1),
    ('PosComputerBillDetail', '商品', 'Commodityid', 2),
    ('PosComputerBillDetail', '数量', 'UnitQty', 3),
    ('PosComputerBillDetail', '单价', 'UnitPrice', 4),
    ('PosComputerBillDetail', '金额', 'amount', 5),
    ('PosComputerBillDetail', '行号', 'itemno', 6),
    ('Storehouse', '商品', 'CommodityID', 1),
    ('Storehouse', '仓库', 'StoreID', 2),
    ('Storehouse', '数量', 'Storehouse', 3),
    ('DetailBillFluxion', '商品', 'CommodityID', 1),
    ('DetailBillFluxion', '仓库', 'StoreID', 2),
    ('DetailBillFluxion', '日期', 'InvoiceDate', 3),
    ('DetailBillFluxion', '入库数量', 'InQty', 4),
    ('Commodity', '商品', 'CommodityID', 1),
    ('Commodity', '编码', 'Code', 2),
    ('Commodity', '名称', 'Name', 3);

INSERT INTO MAKEREPORTRELATIONS (View_ID1, View_ID2, JoinType, JoinOn) VALUES
    ('PosComputerBillDetail', 'PosComputerBill', '内联', '[销售明细.单号]=[销售单.单号]'),
    ('PosComputerBillDetail', 'Commodity', '左联', '[销售明细.商品]=[商品.商品]'),
    ('Storehouse', 'Commodity', '左联', '[库存.商品]=[商品.商品]'),
    ('DetailBillFluxion', 'Commodity', '左联', '[库存流水.商品]=[商品.商品]');

INSERT INTO MAKEREPORTDEFINDFUNTION (Function_Id, Function_Name, Class_Name, Syntax, Description) VALUES
    (100, '报表名称', '报表函数', '报表名称()', '当前报表的名称');
