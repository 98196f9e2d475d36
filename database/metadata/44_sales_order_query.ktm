# 销售订单查询: the sales orders as a read-only list; a role that sees its
# own documents only gets its condition in place of [search_condition].

defaults:
  order_type_number: 305
  company_number: 1

fm_order_type:
  order_type_name: 销售订单查询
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
    select a.order_number, a.order_id, a.order_date, c.customer_name, a.main_item_value_er, a.remark,
           (select sum(i.order_quantity - coalesce(i.issued_quantity, 0)) from im_order_item as i
            where i.order_number = a.order_number and coalesce(i.f_delete, 0) = 0) as open_quantity
    from im_order_head as a
    left join dd_customer as c on c.customer_number = a.customer_number
    left join dd_employee as operator on operator.employee_number = a.operator_number
    where a.order_type_number = 202 and coalesce(a.f_delete, 0) = 0 [search_condition]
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
fm_order_com:
  component_number: 14
  component_name: col_open_quantity
  component_type_number: 45
  parent_component_number: 5
  component_index: 6
  field_name: open_quantity
  caption_name: 未出库数量
  component_width: 90
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1

# Opening orders from the list: a double click or 打开 opens the order of the
# row in a tab, 侧边查看 in a window over the list that can dock to its right
# edge and follow the list, 新建订单 a new order in a tab.
fm_order_com:
  component_number: 11
  component_name: btn_new_order
  component_type_number: 23
  parent_component_number: 1
  component_index: 4
  caption_name: 新建订单
  table_number: 1
  link_form_style_number: 1
  link_order_type_number: 202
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
  link_order_type_number: 202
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
  link_order_type_number: 202
  f_scroll_load_detail: 1

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
  f_view_self: 1
