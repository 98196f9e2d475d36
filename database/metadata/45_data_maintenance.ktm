# 数据维护: stock balances that no longer agree with the document lines, and
# the administrator's two repairs: 整理数据 recounts the balances from the
# lines and checks the FIFO matches (rebuilding them when they differ),
# 重算先进先出 rebuilds every FIFO match. Both show their progress per
# material and can be stopped between materials.

defaults:
  order_type_number: 241
  company_number: 1

fm_order_type:
  order_type_name: 数据维护
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2

fm_order_table:
  table_number: 1
  table_name: im_warehouse_stock
  table_formula_name: list
  table_save_mode_number: 0
  select_sql: |
    select s.warehouse_number, p.party_name, s.material_number, m.material_id, m.material_name,
           s.quantity, coalesce(l.quantity, 0) as line_quantity
    from im_warehouse_stock as s
    left join (
      select warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3,
             sum(q) as quantity
      from (
        select in_party_number as warehouse_number, material_number,
               coalesce(stock_mapping_number1, 0) as stock_mapping_number1,
               coalesce(stock_mapping_number2, 0) as stock_mapping_number2,
               coalesce(stock_mapping_number3, 0) as stock_mapping_number3,
               coalesce(quantity, 0) as q
        from im_order_item where f_delete = 0 and in_party_number > 0
        union all
        select out_party_number as warehouse_number, material_number,
               coalesce(stock_mapping_number1, 0) as stock_mapping_number1,
               coalesce(stock_mapping_number2, 0) as stock_mapping_number2,
               coalesce(stock_mapping_number3, 0) as stock_mapping_number3,
               -coalesce(quantity, 0) as q
        from im_order_item where f_delete = 0 and out_party_number > 0
      ) as u
      group by warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3
    ) as l on l.warehouse_number = s.warehouse_number and l.material_number = s.material_number
          and l.stock_mapping_number1 = s.stock_mapping_number1 and l.stock_mapping_number2 = s.stock_mapping_number2
          and l.stock_mapping_number3 = s.stock_mapping_number3
    left join dd_party as p on p.party_number = s.warehouse_number
    left join dd_material_master as m on m.material_number = s.material_number
    where round(coalesce(s.quantity, 0) - coalesce(l.quantity, 0), 8) <> 0 [search_condition]
    order by s.warehouse_number, m.material_id

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_check_stock
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 整理数据
  variable_formula: |
    // Balances recounted where they are wrong, then the FIFO check and,
    // when it finds a difference, a full rebuild.
    if XFunction('check_stock', 0, 0, 0, 0, 0) > 0 then
      XPrintf('数据整理完成，请刷新查看。', '数据维护', 64);
    result := 1;
fm_order_com:
  component_number: 3
  component_name: btn_rebuild_fifo
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 重算先进先出
  variable_formula: |
    if XFunction('rebuild_fifo', '', 0, 0, 0, 0) > 0 then
      XPrintf('先进先出已重算。', '数据维护', 64)
    else
      XPrintf('先进先出重算没有完成，请稍后重试。', '数据维护', 48);
    result := 1;
fm_order_com:
  component_number: 4
  component_name: btn_reload
  component_type_number: 23
  parent_component_number: 1
  component_index: 3
  caption_name: 刷新
  procedure_number: 7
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
  component_name: grid_list
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;ShowFooter
fm_order_com:
  component_number: 7
  component_name: col_party_name
  component_type_number: 47
  parent_component_number: 6
  component_index: 1
  field_name: party_name
  caption_name: 仓库
  component_width: 100
  style_str: footercount
fm_order_com:
  component_number: 8
  component_name: col_material_id
  component_type_number: 47
  parent_component_number: 6
  component_index: 2
  field_name: material_id
  caption_name: 物料编码
  component_width: 100
fm_order_com:
  component_number: 9
  component_name: col_material_name
  component_type_number: 47
  parent_component_number: 6
  component_index: 3
  field_name: material_name
  caption_name: 物料名称
  component_width: 160
fm_order_com:
  component_number: 10
  component_name: col_quantity
  component_type_number: 45
  parent_component_number: 6
  component_index: 4
  field_name: quantity
  caption_name: 账面库存
  component_width: 100
  edit_format: ",0.######;-,0.######"
  f_unable: 1
fm_order_com:
  component_number: 11
  component_name: col_line_quantity
  component_type_number: 45
  parent_component_number: 6
  component_index: 5
  field_name: line_quantity
  caption_name: 单据明细合计
  component_width: 110
  edit_format: ",0.######;-,0.######"
  f_unable: 1

ss_order_type_company:
  f_purview: 1

# Only administrators repair data.
pv_order_type:
  role_number: 1
  f_view: 1
