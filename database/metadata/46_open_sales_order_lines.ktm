# 销售订单未出库明细: the lines of verified sales orders that are not yet
# issued in full, as a list to pick from. An issue's 从销售订单生成 opens it
# over the issue, narrowed to the issue's customer when it has one; the lines
# selected with 选取 (or the one double-clicked) become issue lines.

defaults:
  order_type_number: 333
  company_number: 1

fm_order_type:
  order_type_name: 销售订单未出库明细
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  form_width: 860
  form_height: 420

fm_order_table:
  table_number: 1
  table_name: im_order_item
  table_formula_name: list
  table_save_mode_number: 0
  select_filter: f_pick = 1
  filter_formula: |
    // Opened from an issue: that issue's customer only, once it has one.
    if XFieldAsInt('form', 'parent_order_type_number') = 221 then
      if XFieldAsInt('head', 'customer_number', 1) > 0 then
        XSetSqlCondition('[search_condition]', ' and h.customer_number=' + XFieldAsString('head', 'customer_number', 1));
    result := 1;
  select_sql: |
    select 0 as f_pick, h.order_number, a.item_number, a.item_index, h.order_id, h.order_date, c.customer_name,
           a.material_number, m.material_id, m.material_name, a.unit_number, a.order_unit_number, u.unit_name,
           a.order_factor1, a.order_factor2, a.order_quantity, coalesce(a.issued_quantity, 0) as issued_quantity,
           a.order_quantity - coalesce(a.issued_quantity, 0) as open_quantity,
           a.unit_price, a.item_tax_rate,
           a.unit_price * (a.order_quantity - coalesce(a.issued_quantity, 0)) as open_value,
           1 as out_party_number
    from im_order_item as a
    join im_order_head as h on h.order_number = a.order_number
    left join dd_customer as c on c.customer_number = h.customer_number
    left join dd_material_master as m on m.material_number = a.material_number
    left join dd_unit as u on u.unit_number = a.order_unit_number
    where h.order_type_number = 202 and h.f_verify = 1 and coalesce(h.f_delete, 0) = 0 and coalesce(a.f_delete, 0) = 0
      and a.order_quantity - coalesce(a.issued_quantity, 0) > 0 [search_condition]
    order by h.order_date, h.order_id, a.item_index

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_pick
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 选取
  procedure_number: 14
  variable_formula_before_button: |
    // Every selected line goes; the current one is always selected.
    XFunction('set_multiselect_value', 'grid_list', 'f_pick', 1, 0, 0);
    result := 1;
fm_order_com:
  component_number: 3
  component_name: btn_reload
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 刷新
  procedure_number: 7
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
  style_str: Indicator;ShowFooter;MultiSelect
  dblclick_component_number: 2
fm_order_com:
  component_number: 6
  component_name: col_order_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 1
  field_name: order_id
  caption_name: 订单号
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
  component_width: 90
  f_unable: 1
fm_order_com:
  component_number: 8
  component_name: col_customer_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 3
  field_name: customer_name
  caption_name: 客户
  component_width: 120
fm_order_com:
  component_number: 9
  component_name: col_material_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 4
  field_name: material_id
  caption_name: 物料编码
  component_width: 80
fm_order_com:
  component_number: 10
  component_name: col_material_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 5
  field_name: material_name
  caption_name: 物料名称
  component_width: 140
fm_order_com:
  component_number: 11
  component_name: col_unit_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 6
  field_name: unit_name
  caption_name: 单位
  component_width: 50
fm_order_com:
  component_number: 12
  component_name: col_order_quantity
  component_type_number: 45
  parent_component_number: 5
  component_index: 7
  field_name: order_quantity
  caption_name: 订购数量
  component_width: 80
  edit_format: ",0.00;-,0.00"
  f_unable: 1
fm_order_com:
  component_number: 13
  component_name: col_issued_quantity
  component_type_number: 45
  parent_component_number: 5
  component_index: 8
  field_name: issued_quantity
  caption_name: 已出库
  component_width: 80
  edit_format: ",0.00;-,0.00"
  f_unable: 1
fm_order_com:
  component_number: 14
  component_name: col_open_quantity
  component_type_number: 45
  parent_component_number: 5
  component_index: 9
  field_name: open_quantity
  caption_name: 未出库
  component_width: 80
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1
fm_order_com:
  component_number: 15
  component_name: col_unit_price
  component_type_number: 45
  parent_component_number: 5
  component_index: 10
  field_name: unit_price
  caption_name: 单价
  component_width: 80
  edit_format: ",0.0000;-,0.0000"
  f_unable: 1

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
