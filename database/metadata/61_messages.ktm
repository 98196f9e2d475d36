# 消息记录: the messages sent to the signed-in user, newest first; opened by
# its menu entry and by the menu page's unread-message link. A window opened
# for a conversation (by a message pushed through the message server, or by
# the unread link) shows only what that colleague sent; told of a new message
# it reloads and its tab flashes.

defaults:
  order_type_number: 269
  company_number: 1

fm_order_type:
  order_type_name: 消息记录
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  f_receipt_message: 1
  formula_before_load_data: |
    if XFieldAsInt('form', 'message_talking_employee_number') > 0 then
      XSetSqlCondition('[talking_condition]',
        'and a.send_employee_number = ' + IntToStr(XFieldAsInt('form', 'message_talking_employee_number')))
    else
      XSetSqlCondition('[talking_condition]', '');
    result := 1;
  formula_receipt_message: |
    XFunction('variable_action', 2, 0, 0, 0, 0);
    XSetProp('form', 'flashcaption', 1);
    result := 1;

fm_order_table:
  table_number: 1
  table_name: me_message
  table_formula_name: list
  table_save_mode_number: 0
  select_sql: |
    select a.send_datetime, s.employee_name as send_employee_name, a.message, a.f_receipt
    from me_message as a
    left join dd_employee as s on s.employee_number = a.send_employee_number
    where a.receipt_employee_number = [employee_number] [talking_condition] [search_condition]
    order by a.send_datetime desc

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
  component_name: btn_close
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 关闭
  procedure_number: 4
  align_type_number: 4
fm_order_com:
  component_number: 4
  component_name: grid_list
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;ShowFooter
fm_order_com:
  component_number: 5
  component_name: col_send_datetime
  component_type_number: 44
  parent_component_number: 4
  component_index: 1
  field_name: send_datetime
  caption_name: 时间
  component_width: 140
  style_str: footercount
  f_unable: 1
fm_order_com:
  component_number: 6
  component_name: col_send_employee_name
  component_type_number: 47
  parent_component_number: 4
  component_index: 2
  field_name: send_employee_name
  caption_name: 发送人
  component_width: 90
fm_order_com:
  component_number: 7
  component_name: col_message
  component_type_number: 47
  parent_component_number: 4
  component_index: 3
  field_name: message
  caption_name: 内容
  component_width: 360
fm_order_com:
  component_number: 8
  component_name: col_f_receipt
  component_type_number: 42
  parent_component_number: 4
  component_index: 4
  field_name: f_receipt
  caption_name: 已读
  component_width: 50
  f_unable: 1

ss_order_type_company:
  f_purview: 0
