# 发送消息: the colleagues to tick and the text to send them; opened by the
# menu page's "发 送 消 息" link. Sending stores one message row per ticked
# colleague (read from their 消息记录 and the unread link of their menu page)
# and, with the message server, tells their clients at once.

defaults:
  order_type_number: 268
  company_number: 1

fm_order_type:
  order_type_name: 发送消息
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2

fm_order_table:
  table_number: 1
  table_name: dd_employee
  table_formula_name: recipients
  table_save_mode_number: 0
  select_sql: |
    select a.employee_number, a.employee_name, d.dept_name, 0 as f_selected
    from dd_employee as a
    left join dd_dept as d on d.dept_number = a.dept_number
    where a.employee_number <> [employee_number] [search_condition]
    order by a.employee_number

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_send
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 发送
  variable_formula: |
    var text: String;
    var recipients: String;
    var now: String;
    text := Trim(XGetProp('mem_text', 'text'));
    XPost('recipients');
    recipients := '';
    XFirst('recipients');
    while not XEof('recipients') do
    begin
      if XFieldAsInt('recipients', 'f_selected') = 1 then
      begin
        if recipients <> '' then
          recipients := recipients + ',';
        recipients := recipients + IntToStr(XFieldAsInt('recipients', 'employee_number'));
      end;
      XNext('recipients');
    end;
    if recipients = '' then
    begin
      ShowMessage('请勾选接收消息的同事');
      result := -1;
    end
    else if text = '' then
    begin
      ShowMessage('请输入消息内容');
      result := -1;
    end
    else
    begin
      XFirst('recipients');
      while not XEof('recipients') do
      begin
        if XFieldAsInt('recipients', 'f_selected') = 1 then
          XRunSql('insert into me_message (order_type_number, message_type_number, send_employee_number, send_datetime, '
            + 'receipt_employee_number, f_receipt, message) values (269, 1, '
            + IntToStr(XFieldAsInt('system', 'employee_number')) + ', getdate(), '
            + IntToStr(XFieldAsInt('recipients', 'employee_number')) + ', 0, ' + QuotedStr(text) + ')');
        XNext('recipients');
      end;
      // Through the application server the message server tells their clients now;
      // on a single workstation they find the rows when their menu page refreshes.
      if XFieldAsInt('system', 'connect_type') = 2 then
        XFunction('sendmessage', IntToStr(XFieldAsInt('system', 'employee_number')), '(' + recipients + ')', '269', '', 0);
      XSetProp('mem_text', 'text', '');
      ShowMessage('消息已发送');
      result := 1;
    end;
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
  component_name: grid_recipients
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;CellSelect
fm_order_com:
  component_number: 5
  component_name: col_f_selected
  component_type_number: 42
  parent_component_number: 4
  component_index: 1
  field_name: f_selected
  caption_name: 发送
  component_width: 50
fm_order_com:
  component_number: 6
  component_name: col_employee_name
  component_type_number: 47
  parent_component_number: 4
  component_index: 2
  field_name: employee_name
  caption_name: 姓名
  component_width: 120
fm_order_com:
  component_number: 7
  component_name: col_dept_name
  component_type_number: 47
  parent_component_number: 4
  component_index: 3
  field_name: dept_name
  caption_name: 部门
  component_width: 160
fm_order_com:
  component_number: 8
  component_name: mem_text
  component_type_number: 18
  align_type_number: 2
  component_height: 120
  caption_name: 消息内容

ss_order_type_company:
  f_purview: 0
