# 销售出库单: goods issued from a warehouse to a customer. Every line names
# the warehouse it leaves; saving takes the lines off the stock balances and
# FIFO costing matches them to the earliest receipts. A list of the issues
# (322) follows.

defaults:
  order_type_number: 221
  company_number: 1

fm_order_type:
  order_type_name: 销售出库单
  master_field_name: order_number
  caption_field_name: order_id
  top_height: 4
  left_width: 4
  right_width: 4
  bottom_height: 4
  f_close_check_mod: 1
  f_frm_cache: 1
  f_stock: 1
  f_fifo: 1
  num_rule_number: 3
  order_num_field: order_id

fm_order_table:
  table_number: 1
  table_name: im_order_head
  table_formula_name: head
  table_save_mode_number: 1
  f_print: 1
  select_sql: |
    select a.*, c.customer_name from im_order_head as a
    left join dd_customer as c on c.customer_number = a.customer_number
    where 1=1 [search_condition]
fm_order_table:
  table_number: 2
  table_name: im_order_item
  table_formula_name: item
  table_save_mode_number: 3
  f_print: 1
  f_main_item: 1
  select_sql: |
    select a.*, m.material_id, m.material_name,
      cast(null as varchar(50)) as print_unit_name, cast(null as varchar(50)) as print_party_name
    from im_order_item as a
    left join dd_material_master as m on m.material_number = a.material_number
    where 1=1 [search_condition] order by a.item_index
fm_order_table:
  table_number: 3
  table_name: dd_unit
  table_formula_name: unit
  table_save_mode_number: 0
  select_sql: " select unit_number, unit_name from dd_unit where 1=1 [search_condition] order by unit_number"
fm_order_table:
  table_number: 4
  table_name: dd_customer
  table_formula_name: customer
  table_save_mode_number: 0
  select_sql: " select customer_number, customer_id, customer_name from dd_customer where 1=1 [search_condition] order by customer_id"
fm_order_table:
  table_number: 5
  table_name: dd_party
  table_formula_name: party
  table_save_mode_number: 0
  select_sql: " select party_number, party_name from dd_party where 1=1 [search_condition] order by party_number"

# The toolbar
fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_append_row
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 新增行
  procedure_number: 1
  table_number: 2
fm_order_com:
  component_number: 3
  component_name: btn_delete_row
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 删除行
  procedure_number: 2
  table_number: 2
fm_order_com:
  component_number: 4
  component_name: btn_save
  component_type_number: 23
  parent_component_number: 1
  component_index: 3
  caption_name: 保存
  procedure_number: 5
  style_str: BeginGroup
fm_order_com:
  component_number: 5
  component_name: btn_close
  component_type_number: 23
  parent_component_number: 1
  component_index: 4
  caption_name: 关闭
  procedure_number: 4
  align_type_number: 4

# The head of the issue
fm_order_com:
  component_number: 6
  component_name: panel_head
  component_type_number: 1
  align_type_number: 1
  component_height: 72
  f_fit_height: 1
fm_order_com:
  component_number: 7
  component_name: edt_order_id
  component_type_number: 17
  parent_component_number: 6
  table_number: 1
  field_name: order_id
  caption_name: 单号
  caption_width: 60
  component_left: 10
  component_top: 8
  component_width: 240
  component_height: 24
  style_str: FirstFocus
fm_order_com:
  component_number: 8
  component_name: edt_order_date
  component_type_number: 56
  parent_component_number: 6
  table_number: 1
  field_name: order_date
  caption_name: 日期
  caption_width: 60
  component_left: 270
  component_top: 8
  component_width: 200
  component_height: 24
  init_data_str: 当天
fm_order_com:
  component_number: 9
  component_name: edt_customer
  component_type_number: 72
  parent_component_number: 6
  table_number: 1
  field_name: customer_number
  editbutton_field_name: customer_name
  key_field_name: customer_number
  search_value_field_name: customer_name
  search_order_type_number: 403
  caption_name: 客户
  caption_width: 60
  component_left: 10
  component_top: 40
  component_width: 240
  component_height: 24

# Lines and notes on two tabs
fm_order_com:
  component_number: 11
  component_name: page_main
  component_type_number: 2
  align_type_number: 5
fm_order_com:
  component_number: 12
  component_name: tab_items
  component_type_number: 3
  parent_component_number: 11
  component_index: 1
  caption_name: 明细
fm_order_com:
  component_number: 13
  component_name: tab_notes
  component_type_number: 3
  parent_component_number: 11
  component_index: 2
  caption_name: 备注
fm_order_com:
  component_number: 14
  component_name: grid_items
  component_type_number: 4
  parent_component_number: 12
  table_number: 2
  align_type_number: 5
  style_str: ShowBand;ShowFooter;Indicator;CellSelect
fm_order_com:
  component_number: 15
  component_name: band_material
  component_type_number: 7
  parent_component_number: 14
  table_number: 2
  component_index: 1
  caption_name: 物料
fm_order_com:
  component_number: 16
  component_name: band_amount
  component_type_number: 7
  parent_component_number: 14
  table_number: 2
  component_index: 2
  caption_name: 数量与金额
fm_order_com:
  component_number: 17
  component_name: col_item_index
  component_type_number: 52
  parent_component_number: 14
  table_number: 2
  component_index: 1
  field_name: item_index
  data_type_number: 4
  caption_name: 序号
  component_width: 46
  f_unable: 1
fm_order_com:
  component_number: 18
  component_name: col_material_id
  component_type_number: 48
  parent_component_number: 14
  table_number: 2
  component_index: 2
  field_name: material_number
  editbutton_field_name: material_id
  key_field_name: material_number
  search_value_field_name: material_id
  search_order_type_number: 401
  link_form_style_number: 8
  link_order_type_number: 304
  search_new_component_number: 39
  caption_name: 物料编码
  component_width: 90
  save_check_str: 非空
  f_formula_compile: 1
  variable_formula: |
    // A picked material brings its code, name and unit (the other column of
    // the pair may still hold the words it was searched with); one unit for
    // ordering and stock. A line without a warehouse leaves 原料仓, where
    // the receipts go by default; no further stock dimensions.
    if XFieldAsInt('item', 'material_number') > 0 then
    begin
      XSetValue('item', 'material_id', XGetString('select material_id from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'material_name', XGetString('select material_name from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'unit_number', XGetString('select unit_number from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'order_unit_number', XFieldAsInt('item', 'unit_number'));
      XSetValue('item', 'order_factor1', 1);
      XSetValue('item', 'order_factor2', 1);
      if XFieldAsInt('item', 'out_party_number') <= 0 then
        XSetValue('item', 'out_party_number', 1);
      XSetValue('item', 'stock_mapping_number1', 0);
      XSetValue('item', 'stock_mapping_number2', 0);
      XSetValue('item', 'stock_mapping_number3', 0);
      XPost('item');
    end;
    result := 1;
fm_order_com:
  component_number: 19
  component_name: col_material_name
  component_type_number: 48
  parent_component_number: 14
  table_number: 2
  component_index: 3
  field_name: material_number
  editbutton_field_name: material_name
  key_field_name: material_number
  search_value_field_name: material_name
  search_order_type_number: 401
  link_form_style_number: 8
  link_order_type_number: 304
  search_new_component_number: 39
  caption_name: 物料名称
  component_width: 160
  f_formula_compile: 1
  variable_formula: |
    // A picked material brings its code, name and unit (the other column of
    // the pair may still hold the words it was searched with); one unit for
    // ordering and stock. A line without a warehouse leaves 原料仓, where
    // the receipts go by default; no further stock dimensions.
    if XFieldAsInt('item', 'material_number') > 0 then
    begin
      XSetValue('item', 'material_id', XGetString('select material_id from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'material_name', XGetString('select material_name from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'unit_number', XGetString('select unit_number from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'order_unit_number', XFieldAsInt('item', 'unit_number'));
      XSetValue('item', 'order_factor1', 1);
      XSetValue('item', 'order_factor2', 1);
      if XFieldAsInt('item', 'out_party_number') <= 0 then
        XSetValue('item', 'out_party_number', 1);
      XSetValue('item', 'stock_mapping_number1', 0);
      XSetValue('item', 'stock_mapping_number2', 0);
      XSetValue('item', 'stock_mapping_number3', 0);
      XPost('item');
    end;
    result := 1;
fm_order_com:
  component_number: 20
  component_name: col_unit
  component_type_number: 49
  parent_component_number: 14
  table_number: 2
  component_index: 4
  field_name: order_unit_number
  key_field_name: unit_number
  value_field_name: unit_name
  lookup_print_field_name: print_unit_name
  lookup_table_number: 3
  caption_name: 单位
  component_width: 60
fm_order_com:
  component_number: 41
  component_name: col_out_party
  component_type_number: 49
  parent_component_number: 14
  table_number: 2
  component_index: 5
  field_name: out_party_number
  key_field_name: party_number
  value_field_name: party_name
  lookup_print_field_name: print_party_name
  lookup_table_number: 5
  caption_name: 出库仓库
  component_width: 80
  save_check_str: 非空
fm_order_com:
  component_number: 21
  component_name: col_order_quantity
  component_type_number: 45
  parent_component_number: 14
  table_number: 2
  component_index: 6
  band_index: 1
  field_name: order_quantity
  caption_name: 数量
  component_width: 80
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_formula_compile: 1
  variable_formula: |
    // Quantity times price is the amount of the line.
    XSetValue('item', 'total_value_er',
      XRoundTo(XFieldAsFloat('item', 'order_quantity') * XFieldAsFloat('item', 'unit_price'), -2));
    XSetValue('item', 'item_tax_rate', XFieldAsFloat('head', 'tax_rate'));
    XPost('item');
    result := 1;
fm_order_com:
  component_number: 22
  component_name: col_unit_price
  component_type_number: 45
  parent_component_number: 14
  table_number: 2
  component_index: 7
  band_index: 1
  field_name: unit_price
  caption_name: 单价
  component_width: 80
  edit_format: ",0.0000;-,0.0000"
  f_formula_compile: 1
  variable_formula: |
    // Quantity times price is the amount of the line.
    XSetValue('item', 'total_value_er',
      XRoundTo(XFieldAsFloat('item', 'order_quantity') * XFieldAsFloat('item', 'unit_price'), -2));
    XSetValue('item', 'item_tax_rate', XFieldAsFloat('head', 'tax_rate'));
    XPost('item');
    result := 1;
fm_order_com:
  component_number: 23
  component_name: col_total_value_er
  component_type_number: 45
  parent_component_number: 14
  table_number: 2
  component_index: 8
  band_index: 1
  field_name: total_value_er
  caption_name: 金额
  component_width: 100
  edit_format: ",0.00;-,0.00"
  style_str: footersum
fm_order_com:
  component_number: 24
  component_name: memo_remark
  component_type_number: 8
  parent_component_number: 13
  table_number: 1
  field_name: remark
  align_type_number: 5
  caption_name: 备注
  caption_width: 60

# More of the toolbar: row actions, new and copied documents, verification,
# deleting, printing, export, and stepping through the list the issue was
# opened from (shown only then).
fm_order_com:
  component_number: 25
  component_name: btn_insert_row
  component_type_number: 23
  parent_component_number: 1
  component_index: 10
  caption_name: 插入行
  procedure_number: 36
  table_number: 2
fm_order_com:
  component_number: 26
  component_name: btn_copy_row
  component_type_number: 23
  parent_component_number: 1
  component_index: 11
  caption_name: 复制行
  procedure_number: 18
  table_number: 2
fm_order_com:
  component_number: 27
  component_name: btn_row_up
  component_type_number: 23
  parent_component_number: 1
  component_index: 12
  caption_name: 上移
  procedure_number: 33
  table_number: 2
fm_order_com:
  component_number: 28
  component_name: btn_row_down
  component_type_number: 23
  parent_component_number: 1
  component_index: 13
  caption_name: 下移
  procedure_number: 34
  table_number: 2
fm_order_com:
  component_number: 29
  component_name: btn_new
  component_type_number: 23
  parent_component_number: 1
  component_index: 14
  caption_name: 新单
  procedure_number: 12
  style_str: BeginGroup
fm_order_com:
  component_number: 30
  component_name: btn_copy_new
  component_type_number: 23
  parent_component_number: 1
  component_index: 15
  caption_name: 复制新单
  procedure_number: 13
fm_order_com:
  component_number: 31
  component_name: btn_verify
  component_type_number: 23
  parent_component_number: 1
  component_index: 16
  caption_name: 审核
  procedure_number: 20
  style_str: BeginGroup
fm_order_com:
  component_number: 32
  component_name: btn_unverify
  component_type_number: 23
  parent_component_number: 1
  component_index: 17
  caption_name: 取消审核
  procedure_number: 21
fm_order_com:
  component_number: 33
  component_name: btn_delete
  component_type_number: 23
  parent_component_number: 1
  component_index: 18
  caption_name: 删除
  procedure_number: 11
fm_order_com:
  component_number: 34
  component_name: btn_print
  component_type_number: 23
  parent_component_number: 1
  component_index: 19
  caption_name: 打印
  procedure_number: 15
  style_str: BeginGroup
fm_order_com:
  component_number: 50
  component_name: btn_print_design
  component_type_number: 23
  parent_component_number: 1
  component_index: 19
  caption_name: 打印设计
  procedure_number: 16
fm_order_com:
  component_number: 35
  component_name: btn_export
  component_type_number: 23
  parent_component_number: 1
  component_index: 20
  caption_name: 导出
  procedure_number: 6
fm_order_com:
  component_number: 38
  component_name: btn_import
  component_type_number: 23
  parent_component_number: 1
  component_index: 23
  caption_name: 导入
  procedure_number: 35
fm_order_com:
  component_number: 36
  component_name: btn_prior
  component_type_number: 23
  parent_component_number: 1
  component_index: 21
  caption_name: 上一单
  procedure_number: 24
  style_str: BeginGroup
fm_order_com:
  component_number: 37
  component_name: btn_next
  component_type_number: 23
  parent_component_number: 1
  component_index: 22
  caption_name: 下一单
  procedure_number: 25

# A material typed in a line that does not exist yet: the search's "new"
# button opens a new material over the issue; when it is saved, the line
# takes it.
fm_order_com:
  component_number: 39
  component_name: btn_new_material
  component_type_number: 23
  parent_component_number: 1
  component_index: 90
  caption_name: 新建物料
  f_invisible: 1
  table_number: 2
  link_form_style_number: 4
  link_order_type_number: 101
  f_update_list: 1
  variable_formula: |
    // The new material of the child window goes into the current line.
    if XFieldAsInt('material', 'material_number', 2) > 0 then
    begin
      XSetValue('item', 'material_number', XFieldAsInt('material', 'material_number', 2));
      XSetValue('item', 'material_id', XFieldAsString('material', 'material_id', 2));
      XSetValue('item', 'material_name', XFieldAsString('material', 'material_name', 2));
      XSetValue('item', 'unit_number', XFieldAsInt('material', 'unit_number', 2));
      XSetValue('item', 'order_unit_number', XFieldAsInt('material', 'unit_number', 2));
      XSetValue('item', 'order_factor1', 1);
      XSetValue('item', 'order_factor2', 1);
      if XFieldAsInt('item', 'out_party_number') <= 0 then
        XSetValue('item', 'out_party_number', 1);
      XSetValue('item', 'stock_mapping_number1', 0);
      XSetValue('item', 'stock_mapping_number2', 0);
      XSetValue('item', 'stock_mapping_number3', 0);
      XPost('item');
    end;
    result := 1;

# Lines made from sales-order lines: 从销售订单生成 opens the open order lines
# (333) of the issue's customer; the lines picked there become issue lines
# pointing at the order line they came from, out of 原料仓. When the issue
# has no customer yet, it takes the order's.
fm_order_com:
  component_number: 42
  component_name: btn_from_order
  component_type_number: 23
  parent_component_number: 1
  component_index: 5
  caption_name: 从销售订单生成
  table_number: 2
  link_form_style_number: 8
  link_order_type_number: 333
  style_str: BeginGroup
  variable_formula: |
    if (XFieldAsInt('head', 'customer_number') <= 0) and (XFieldAsInt('item', 'mapping_order_number') > 0) then
    begin
      XSetValue('head', 'customer_number', XGetString('select customer_number from im_order_head where order_number=' + XFieldAsString('item', 'mapping_order_number')));
      XSetValue('head', 'customer_name', XGetString('select c.customer_name from im_order_head as h join dd_customer as c on c.customer_number = h.customer_number where h.order_number=' + XFieldAsString('item', 'mapping_order_number')));
      XPost('head');
    end;
    result := 1;
fm_order_link:
  component_number: 42
  item_index: 1
  table_number: 2
  link_table_number: 1
  link_field_name: material_number
  field_name: material_number
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 2
  table_number: 2
  link_table_number: 1
  link_field_name: material_id
  field_name: material_id
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 3
  table_number: 2
  link_table_number: 1
  link_field_name: material_name
  field_name: material_name
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 4
  table_number: 2
  link_table_number: 1
  link_field_name: unit_number
  field_name: unit_number
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 5
  table_number: 2
  link_table_number: 1
  link_field_name: order_unit_number
  field_name: order_unit_number
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 6
  table_number: 2
  link_table_number: 1
  link_field_name: order_factor1
  field_name: order_factor1
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 7
  table_number: 2
  link_table_number: 1
  link_field_name: order_factor2
  field_name: order_factor2
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 8
  table_number: 2
  link_table_number: 1
  link_field_name: open_quantity
  field_name: order_quantity
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 9
  table_number: 2
  link_table_number: 1
  link_field_name: unit_price
  field_name: unit_price
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 10
  table_number: 2
  link_table_number: 1
  link_field_name: item_tax_rate
  field_name: item_tax_rate
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 11
  table_number: 2
  link_table_number: 1
  link_field_name: open_value
  field_name: total_value_er
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 12
  table_number: 2
  link_table_number: 1
  link_field_name: out_party_number
  field_name: out_party_number
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 13
  table_number: 2
  link_table_number: 1
  link_field_name: order_number
  field_name: mapping_order_number
  link_copytype_number: 1
fm_order_link:
  component_number: 42
  item_index: 14
  table_number: 2
  link_table_number: 1
  link_field_name: item_number
  field_name: mapping_item_number
  link_copytype_number: 1

# What the lines issued goes back into the order lines they were made from,
# in the order line's unit: an issue line in cases fills an order line in
# pieces through both lines' unit factors.
fm_order_backfill:
  table_number: 2
  item_index: 1
  backfill_table_id: 1
  backfill_table_name: im_order_item
  backfill_field_name: issued_quantity
  field_name: order_quantity
  mapping_order_field_name: mapping_order_number
  mapping_item_field_name: mapping_item_number
  backfill_type_number: 2

# Rights and two levels of verification, as for the purchase order.
ss_order_type_company:
  f_purview: 1
  f_verify: 1
  f_monitor: 1
  f_modify_after_verify: 0

pv_order_type:
  role_number: 1
  f_new: 1
  f_modify: 1
  f_delete: 1
  f_view: 1
  f_view_self: 0

pv_order_verify:
  role_number: 1
  verify_class_number: 1
  f_over_verify: 1
  f_verify_print: 1
pv_order_verify:
  role_number: 1
  verify_class_number: 2
  f_over_verify: 1
  f_verify_print: 1

# The issue code: CK, the date and a counter that restarts every day.
ss_num:
  num_rule_number: 3
  num_rule_name: 销售出库单编号
  num_rule_str: CK年年年年月月日日0000
  date_str: ""
  max_number: 0

# 销售出库单查询: the live issues as a read-only list; a role that sees its
# own documents only gets its condition in place of [search_condition].

defaults:
  order_type_number: 322
  company_number: 1

fm_order_type:
  order_type_name: 销售出库单查询
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2

fm_order_table:
  table_number: 1
  table_name: im_order_head
  table_formula_name: list
  table_save_mode_number: 0
  f_purview_list_self: 1
  select_sql: |
    select a.order_number, a.order_id, a.order_date, c.customer_name, a.main_item_value_er, a.remark
    from im_order_head as a
    left join dd_customer as c on c.customer_number = a.customer_number
    left join dd_employee as operator on operator.employee_number = a.operator_number
    where a.order_type_number = 221 and a.f_delete = 0 [search_condition]
    order by a.order_date desc, a.order_number desc

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_reload
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 刷新
  procedure_number: 7
fm_order_com:
  component_number: 3
  component_name: btn_export
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 导出
  procedure_number: 6
fm_order_com:
  component_number: 4
  component_name: btn_close
  component_type_number: 23
  parent_component_number: 1
  component_index: 3
  caption_name: 关闭
  procedure_number: 4
  align_type_number: 4
fm_order_com:
  component_number: 5
  component_name: grid_list
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;ShowFooter;GroupByBox
  dblclick_component_number: 12
fm_order_com:
  component_number: 6
  component_name: col_order_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 1
  field_name: order_id
  caption_name: 单号
  component_width: 120
  style_str: footercount
fm_order_com:
  component_number: 7
  component_name: col_order_date
  component_type_number: 43
  parent_component_number: 5
  component_index: 2
  field_name: order_date
  caption_name: 日期
  component_width: 100
  f_unable: 1
fm_order_com:
  component_number: 8
  component_name: col_customer_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 3
  field_name: customer_name
  caption_name: 客户
  component_width: 140
fm_order_com:
  component_number: 9
  component_name: col_amount
  component_type_number: 45
  parent_component_number: 5
  component_index: 4
  field_name: main_item_value_er
  caption_name: 金额
  component_width: 100
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1
fm_order_com:
  component_number: 10
  component_name: col_remark
  component_type_number: 47
  parent_component_number: 5
  component_index: 5
  field_name: remark
  caption_name: 备注
  component_width: 200

# Opening issues from the list: a double click or 打开 opens the issue of the
# row in a tab, 侧边查看 in a window over the list that can dock to its right
# edge and follow the list, 新建出库单 a new issue in a tab.
fm_order_com:
  component_number: 11
  component_name: btn_new_order
  component_type_number: 23
  parent_component_number: 1
  component_index: 4
  caption_name: 新建出库单
  table_number: 1
  link_form_style_number: 1
  link_order_type_number: 221
  style_str: BeginGroup
fm_order_com:
  component_number: 12
  component_name: btn_open
  component_type_number: 23
  parent_component_number: 1
  component_index: 5
  caption_name: 打开
  table_number: 1
  field_name: order_number
  link_form_style_number: 2
  link_order_type_number: 221
  f_update_list: 1
fm_order_com:
  component_number: 13
  component_name: btn_open_side
  component_type_number: 23
  parent_component_number: 1
  component_index: 6
  caption_name: 侧边查看
  table_number: 1
  field_name: order_number
  link_form_style_number: 5
  link_order_type_number: 221
  f_scroll_load_detail: 1

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
  f_view_self: 1
