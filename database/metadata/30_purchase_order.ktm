# 采购订单: a master row, a detail grid with bands, footers and a unit look-up,
# a toolbar, a page control with two tabs, a variable and load formulas.

defaults:
  order_type_number: 201
  company_number: 1

fm_order_type:
  order_type_name: 采购订单
  master_field_name: order_number
  caption_field_name: order_id
  top_height: 4
  left_width: 4
  right_width: 4
  bottom_height: 4
  f_close_check_mod: 1
  f_frm_cache: 1
  formula_before_load_data: |
    XSetValue('var', 'load_count', 1);
    result := 1;
  formula_after_load_data: |
    // A new order starts with a note; a loaded one counts its lines.
    if XFieldAsInt('form', 'doc_stat') = 1 then
      XSetValue('head', 'remark', '新采购订单')
    else
      XSetValue('var', 'line_count', XRecordCount('item'));
    result := 1;
  num_rule_number: 1
  order_num_field: order_id

fm_order_var:
  var_number: 1
  var_name: load_count
  data_type_number: 4
fm_order_var:
  var_number: 2
  var_name: line_count
  data_type_number: 4

fm_order_table:
  table_number: 1
  table_name: im_order_head
  table_formula_name: head
  table_save_mode_number: 1
  f_print: 1
  select_sql: |
    select a.*, v.vendor_name from im_order_head as a
    left join dd_vendor as v on v.vendor_number = a.vendor_number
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
  table_name: dd_vendor
  table_formula_name: vendor
  table_save_mode_number: 0
  select_sql: " select vendor_number, vendor_id, vendor_name from dd_vendor where 1=1 [search_condition] order by vendor_id"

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

# The head of the order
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
  component_name: edt_vendor
  component_type_number: 72
  parent_component_number: 6
  table_number: 1
  field_name: vendor_number
  editbutton_field_name: vendor_name
  key_field_name: vendor_number
  search_value_field_name: vendor_name
  search_order_type_number: 402
  caption_name: 供应商
  caption_width: 60
  component_left: 10
  component_top: 40
  component_width: 240
  component_height: 24
fm_order_com:
  component_number: 10
  component_name: edt_tax_rate
  component_type_number: 17
  parent_component_number: 6
  table_number: 1
  field_name: tax_rate
  data_type_number: 4
  variable_formula: |
    // Another tax rate: every line's price without tax follows.
    XCutDS('item');
    XFirst('item');
    while not XEof('item') do
    begin
      XSetValue('item', 'item_tax_rate', XFieldAsFloat('head', 'tax_rate'));
      XSetValue('item', 'unit_price_notax',
        XRoundTo(XFieldAsFloat('item', 'unit_price') / (1 + XFieldAsFloat('head', 'tax_rate') / 100), -4));
      XPost('item');
      XNext('item');
    end;
    XSetDS('item');
    result := 1;
  caption_name: 税率%
  caption_width: 60
  component_left: 270
  component_top: 40
  component_width: 200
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
    // ordering and stock.
    if XFieldAsInt('item', 'material_number') > 0 then
    begin
      XSetValue('item', 'material_id', XGetString('select material_id from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'material_name', XGetString('select material_name from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'unit_number', XGetString('select unit_number from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'order_unit_number', XFieldAsInt('item', 'unit_number'));
      XSetValue('item', 'order_factor1', 1);
      XSetValue('item', 'order_factor2', 1);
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
    // ordering and stock.
    if XFieldAsInt('item', 'material_number') > 0 then
    begin
      XSetValue('item', 'material_id', XGetString('select material_id from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'material_name', XGetString('select material_name from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'unit_number', XGetString('select unit_number from dd_material_master where material_number=' + XFieldAsString('item', 'material_number')));
      XSetValue('item', 'order_unit_number', XFieldAsInt('item', 'unit_number'));
      XSetValue('item', 'order_factor1', 1);
      XSetValue('item', 'order_factor2', 1);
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
  component_number: 21
  component_name: col_order_quantity
  component_type_number: 45
  parent_component_number: 14
  table_number: 2
  component_index: 5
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
  component_index: 6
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
  component_index: 7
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
# deleting, printing, export, and stepping through the list the order was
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

# The administrator verifies the orders the purchaser writes and hears of
# every new one (the writer is never told of an own order).
pv_order_verify:
  role_number: 1
  verify_class_number: 1
  f_over_verify: 1
  f_verify_print: 1
  f_verify_message: 1
pv_order_verify:
  role_number: 1
  verify_class_number: 2
  f_over_verify: 1
  f_verify_print: 1

# The order code: CG, the date and a counter that restarts every day.
ss_num:
  num_rule_number: 1
  num_rule_name: 采购订单编号
  num_rule_str: CG年年年年月月日日0000
  date_str: ""
  max_number: 0

# A material typed in a line that does not exist yet: the search's "new"
# button opens a new material over the order; when it is saved, the line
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
      XPost('item');
    end;
    result := 1;

# What receipts made from a line brought in so far (written by the receipts'
# saves, never by the order's own).
fm_order_com:
  component_number: 40
  component_name: col_received_quantity
  component_type_number: 45
  parent_component_number: 14
  table_number: 2
  component_index: 8
  band_index: 1
  field_name: received_quantity
  caption_name: 已入库数量
  component_width: 90
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1

# 修改记录: the change log of the order, over it.
fm_order_com:
  component_number: 41
  component_name: btn_change_log
  component_type_number: 23
  parent_component_number: 1
  component_index: 24
  caption_name: 修改记录
  table_number: 1
  link_form_style_number: 6
  link_order_type_number: 332
  style_str: BeginGroup

# Changes of quantities and prices are logged.
ss_component_monitor:
  component_number: 21
  f_monitor_modify: 1
  f_monitor_delete: 1
ss_component_monitor:
  component_number: 22
  f_monitor_modify: 1
  f_monitor_delete: 1

