# 客户资料: the customers as a list edited in a grid (its load query is
# generated the first time the list opens).

defaults:
  order_type_number: 102
  company_number: 1

fm_order_type:
  order_type_name: 客户资料
  master_field_name: customer_number
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  f_close_check_mod: 1

fm_order_table:
  table_number: 1
  table_name: dd_customer
  table_formula_name: customer
  table_save_mode_number: 5

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_append
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 新增行
  procedure_number: 1
  table_number: 1
fm_order_com:
  component_number: 3
  component_name: btn_delete
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 删除行
  procedure_number: 2
  table_number: 1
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
fm_order_com:
  component_number: 6
  component_name: grid_customer
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;CellSelect;ShowFooter
fm_order_com:
  component_number: 7
  component_name: col_customer_id
  component_type_number: 52
  parent_component_number: 6
  component_index: 1
  field_name: customer_id
  caption_name: 编码
  component_width: 80
  style_str: 非空
  save_check_str: 非空;不能重复
fm_order_com:
  component_number: 8
  component_name: col_customer_name
  component_type_number: 52
  parent_component_number: 6
  component_index: 2
  field_name: customer_name
  caption_name: 名称
  component_width: 160
  style_str: 非空;footercount
  save_check_str: 非空
fm_order_com:
  component_number: 9
  component_name: col_contact_name
  component_type_number: 52
  parent_component_number: 6
  component_index: 3
  field_name: contact_name
  caption_name: 联系人
  component_width: 80
fm_order_com:
  component_number: 10
  component_name: col_phone
  component_type_number: 52
  parent_component_number: 6
  component_index: 4
  field_name: phone
  caption_name: 电话
  component_width: 110
fm_order_com:
  component_number: 11
  component_name: col_customer_address
  component_type_number: 52
  parent_component_number: 6
  component_index: 5
  field_name: customer_address
  caption_name: 地址
  component_width: 260

ss_order_type_company:
  f_purview: 0

# A customer that documents name cannot be removed from the list.
fm_order_deletecheck:
  item_index: 1
  field_name: customer_number
  table_name: im_order_head
  condition_sql: " and f_delete=0"
  message_field: customer_name
  message_use_caption: 单据
  message_use_field: order_id
