-- The first company of a new system database: just enough for an administrator
-- to sign in and reach the main window.
--
-- Plain INSERTs that Firebird and SQL Server both take: numbers, 'text' and
-- timestamps written as 'yyyy-mm-dd hh:mm:ss'. The stamps use January 1st, which
-- reads the same under every SQL Server date order. Chinese literals carry no N
-- prefix (Firebird refuses it), so a SQL Server database needs a Chinese collation.
--
-- The administrator's password column stays empty: the database tool writes the
-- encrypted password afterwards with a bound parameter.

-- The company: number 1, no related companies, metadata and cache stamps.
INSERT INTO ss_company (company_number, company_numbers, fm_update_datetime, cache_update_datetime, f_need_update)
  VALUES (1, '', '2024-01-01 00:00:00', '2024-01-01 00:00:00', 0);

-- Company settings: stored files in the folder "files" beside the client
-- (shared-folder access), no FTP account yet.
INSERT INTO ss_setup (company_name, company_print_head, file_server_type_number, file_path,
    ftp_server, ftp_port, ftp_user_name, ftp_passwd, ftp_file_path,
    last_pv_datetime, f_direct_save_material, f_save_before_print)
  VALUES ('青禾示范公司', '地址：杭州市西湖区文三路 100 号  电话：0571-88886666', 2, 'files', '', 21, '', '', '', '2024-01-01 00:00:00', 0, 1);

-- The administrator role: every menu, file, template, export and upload right,
-- nothing hidden; no reminder or warning windows at start.
INSERT INTO ss_role (role_number, role_name, f_all_menu, f_show_warning, f_show_remind, f_view_all_file,
    f_frame_size, f_hide_price, f_hide_vendor_id, f_hide_vendor_name, f_hide_customer_id, f_hide_customer_name,
    f_all_print_view, f_all_print_design, f_upload_file, f_all_export)
  VALUES (1, '系统管理员', 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1);

INSERT INTO dd_dept (dept_number, dept_id, dept_name, parent_number) VALUES (1, '01', '总经办', 0);

INSERT INTO dd_employee (employee_number, employee_id, employee_name, dept_number, role_number, operate_datetime)
  VALUES (1, '0001', '系统管理员', 1, 1, '2024-01-01 00:00:00');

INSERT INTO ss_user (user_name, user_passwd, employee_number, font_size_number) VALUES ('admin', '', 1, 1);

-- Font sizes in points: small, medium, large.
INSERT INTO fm_font_size (font_size_number, font_size_name, font_size) VALUES (1, '小', 9);
INSERT INTO fm_font_size (font_size_number, font_size_name, font_size) VALUES (2, '中', 11);
INSERT INTO fm_font_size (font_size_number, font_size_name, font_size) VALUES (3, '大', 12);

-- The per-user menu block: recent entries, favourites, announcements, web links.
-- Its picture (1) and the company's other blocks come with database/metadata/05_menu.ktm.
INSERT INTO ss_main (main_number, main_caption, parent_number, type_number, function_name, order_type_number, main_image_number, f_invisible)
  VALUES (10000, '常用', 0, 1, '', 0, 1, 0);

-- Number counters: max_number is the next free key. Role, department and
-- employee 1 exist already, database/metadata/ brings role, department and
-- employee 2 (the purchaser 张采购), and its demonstration data takes the first
-- units, vendors, customers, warehouses, materials and one purchase order.
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('ss_role', 'role_number', 3);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_dept', 'dept_number', 3);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_employee', 'employee_number', 3);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_customer', 'customer_number', 3);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_vendor', 'vendor_number', 4);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_party', 'party_number', 3);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_material_master', 'material_number', 7);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_material_class', 'material_class_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_unit', 'unit_number', 4);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_currency_type', 'currency_type_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_pay_type', 'pay_type_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_move_type', 'move_type_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_so_type', 'so_type_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_technics', 'technics_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_file', 'file_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('dd_file_class', 'file_class_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('im_order_head', 'order_number', 2);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('zx_quote_head', 'order_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('zx_box', 'box_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('zx_zblb', 'zblb_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('zx_zz', 'zz_number', 1);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('ss_fr3', 'fr3_number', 6);
INSERT INTO ss_number (table_name, field_name, max_number) VALUES ('ss_print_company', 'print_company_number', 1);
