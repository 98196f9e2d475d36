# The purchaser 张采购 (role 采购员): writes purchase orders, which the
# administrator verifies, and receives the goods, verifying his own receipts;
# sees the purchase lists and the stock. He signs in as 张采购; the database
# tool sets his password when it creates the company (default 1234).

ss_role:
  role_number: 2
  role_name: 采购员
  f_all_menu: 1
  f_show_warning: 0
  f_show_remind: 0
  f_view_all_file: 0
  f_frame_size: 1
  f_hide_price: 0
  f_hide_vendor_id: 0
  f_hide_vendor_name: 0
  f_hide_customer_id: 0
  f_hide_customer_name: 0
  f_all_print_view: 1
  f_all_print_design: 0
  f_upload_file: 1
  f_all_export: 1

dd_dept:
  dept_number: 2
  dept_id: "02"
  dept_name: 采购部
  parent_number: 0

dd_employee:
  employee_number: 2
  employee_id: "0002"
  employee_name: 张采购
  dept_number: 2
  role_number: 2
  operate_datetime: "2024-01-01 00:00:00"

ss_user:
  user_name: 张采购
  user_passwd: ""
  employee_number: 2
  font_size_number: 1

# 采购订单
defaults:
  order_type_number: 201
  company_number: 1

pv_order_type:
  role_number: 2
  f_new: 1
  f_modify: 1
  f_delete: 1
  f_view: 1
  f_view_self: 0

# 采购订单查询
defaults:
  order_type_number: 301
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1
  f_view_self: 0

# 按供应商
defaults:
  order_type_number: 303
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1

# 采购订单未入库明细
defaults:
  order_type_number: 331
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1

# 修改记录
defaults:
  order_type_number: 332
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1

# 采购入库单
defaults:
  order_type_number: 211
  company_number: 1

pv_order_type:
  role_number: 2
  f_new: 1
  f_modify: 1
  f_delete: 1
  f_view: 1
  f_view_self: 0
pv_order_verify:
  role_number: 2
  verify_class_number: 1
  f_over_verify: 0
  f_verify_print: 1
pv_order_verify:
  role_number: 2
  verify_class_number: 2
  f_over_verify: 0
  f_verify_print: 1

# 采购入库单查询
defaults:
  order_type_number: 321
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1
  f_view_self: 0

# 库存余额
defaults:
  order_type_number: 311
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1

# 先进先出明细
defaults:
  order_type_number: 312
  company_number: 1

pv_order_type:
  role_number: 2
  f_view: 1
