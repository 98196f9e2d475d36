# Search definitions: document types that are never opened as windows; the
# search editors of other types name them. Their searched table (f_search)
# gives the query, their components the searched (f_search) and shown
# (f_search_view) columns of the pop-up.

# 物料搜索: materials by code, name or specification, with their unit.
defaults:
  order_type_number: 401
  company_number: 1

fm_order_type:
  order_type_name: 物料搜索
  master_field_name: material_number

fm_order_table:
  table_number: 1
  table_name: dd_material_master
  table_formula_name: material
  table_save_mode_number: 0
  f_search: 1
  select_sql: |
    select a.material_number, a.material_id, a.material_name, a.material_1, a.unit_number, u.unit_name
    from dd_material_master as a left join dd_unit as u on u.unit_number = a.unit_number
    where 1=1 [search_condition] order by a.material_id

fm_order_com:
  component_number: 1
  component_name: s_material_id
  component_type_number: 17
  table_number: 1
  component_index: 1
  field_name: material_id
  caption_name: 物料编码
  component_width: 80
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 2
  component_name: s_material_name
  component_type_number: 17
  table_number: 1
  component_index: 2
  field_name: material_name
  caption_name: 物料名称
  component_width: 150
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 3
  component_name: s_material_1
  component_type_number: 17
  table_number: 1
  component_index: 3
  field_name: material_1
  caption_name: 规格
  component_width: 100
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 4
  component_name: s_unit_name
  component_type_number: 17
  table_number: 1
  component_index: 4
  field_name: unit_name
  caption_name: 单位
  component_width: 50
  f_search_view: 1

# 供应商搜索: vendors by code or name.
defaults:
  order_type_number: 402
  company_number: 1

fm_order_type:
  order_type_name: 供应商搜索
  master_field_name: vendor_number

fm_order_table:
  table_number: 1
  table_name: dd_vendor
  table_formula_name: vendor
  table_save_mode_number: 0
  f_search: 1
  select_sql: " select a.vendor_number, a.vendor_id, a.vendor_name, a.contact_name from dd_vendor as a where 1=1 [search_condition] order by a.vendor_id"

fm_order_com:
  component_number: 1
  component_name: s_vendor_id
  component_type_number: 17
  table_number: 1
  component_index: 1
  field_name: vendor_id
  caption_name: 供应商编码
  component_width: 80
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 2
  component_name: s_vendor_name
  component_type_number: 17
  table_number: 1
  component_index: 2
  field_name: vendor_name
  caption_name: 供应商名称
  component_width: 150
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 3
  component_name: s_contact_name
  component_type_number: 17
  table_number: 1
  component_index: 3
  field_name: contact_name
  caption_name: 联系人
  component_width: 70
  f_search_view: 1

# 客户搜索: customers by code or name.
defaults:
  order_type_number: 403
  company_number: 1

fm_order_type:
  order_type_name: 客户搜索
  master_field_name: customer_number

fm_order_table:
  table_number: 1
  table_name: dd_customer
  table_formula_name: customer
  table_save_mode_number: 0
  f_search: 1
  select_sql: " select a.customer_number, a.customer_id, a.customer_name, a.contact_name from dd_customer as a where 1=1 [search_condition] order by a.customer_id"

fm_order_com:
  component_number: 1
  component_name: s_customer_id
  component_type_number: 17
  table_number: 1
  component_index: 1
  field_name: customer_id
  caption_name: 客户编码
  component_width: 80
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 2
  component_name: s_customer_name
  component_type_number: 17
  table_number: 1
  component_index: 2
  field_name: customer_name
  caption_name: 客户名称
  component_width: 150
  f_search: 1
  f_search_view: 1
fm_order_com:
  component_number: 3
  component_name: s_contact_name
  component_type_number: 17
  table_number: 1
  component_index: 3
  field_name: contact_name
  caption_name: 联系人
  component_width: 70
  f_search_view: 1
