# 修改记录: the change log of one document — who changed what and when, the
# line it concerns — opened by a document's 修改记录 button over the
# document. Without a document to show it for, it shows nothing.

defaults:
  order_type_number: 332
  company_number: 1

fm_order_type:
  order_type_name: 修改记录
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  form_width: 720
  form_height: 400

fm_order_table:
  table_number: 1
  table_name: ss_monitor
  table_formula_name: list
  table_save_mode_number: 0
  filter_formula: |
    // The document of the window that opened the log.
    if (XFieldAsInt('form', 'parent_order_type_number') > 0) and (XFieldAsInt('head', 'order_number', 1) > 0) then
      XSetSqlCondition('[search_condition]', ' and a.order_number=' + XFieldAsString('head', 'order_number', 1)
        + ' and a.order_type_number=' + XFieldAsString('form', 'parent_order_type_number'))
    else
      XSetSqlCondition('[search_condition]', ' and 1=0');
    result := 1;
  select_sql: |
    select a.operate_datetime, e.employee_name, a.monitor_str, a.item_number, a.doc_stat, a.order_number
    from ss_monitor as a
    left join dd_employee as e on e.employee_number = a.operator_number
    where 1=1 [search_condition]
    order by a.operate_datetime, a.item_number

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
  style_str: Indicator
fm_order_com:
  component_number: 6
  component_name: col_operate_datetime
  component_type_number: 44
  parent_component_number: 5
  component_index: 1
  field_name: operate_datetime
  caption_name: 时间
  component_width: 140
  f_unable: 1
fm_order_com:
  component_number: 7
  component_name: col_employee_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 2
  field_name: employee_name
  caption_name: 操作人
  component_width: 80
fm_order_com:
  component_number: 8
  component_name: col_monitor_str
  component_type_number: 52
  parent_component_number: 5
  component_index: 3
  field_name: monitor_str
  caption_name: 内容
  component_width: 380
  f_unable: 1
fm_order_com:
  component_number: 9
  component_name: col_item_number
  component_type_number: 47
  parent_component_number: 5
  component_index: 4
  field_name: item_number
  caption_name: 行号
  component_width: 50

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
