// A concept map drawn as boxes and curved arrows; each box leads back to its first source block.
// The layers are folded into bands as wide as the sheet, so the map opens at its drawn size with
// every label readable; it can be zoomed out to the whole map, or in, and the frame scrolls both
// ways, so every box can be reached at any scale.
import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ContentBlock, EvidenceReference, ConceptMap } from '../../store';
import { openingScale, wholeMapScale, zoomedIn, zoomedOut } from './conceptMapZoom';
import { layoutConceptMap, nodeHeight, nodeWidth } from './layoutConceptMap';
import { wrapConceptMap } from './wrapConceptMap';
import './conceptMap.css';

export interface ConceptMapViewProps {
  map: ConceptMap;
  /** The map's name as the reader reads it; the map's own title without one. */
  name?: string;
  blocks: readonly ContentBlock[];
  onJump: (target: EvidenceReference) => void;
}

export function ConceptMapView({ map, name, blocks, onJump }: ConceptMapViewProps) {
  const frame = useRef<HTMLDivElement | null>(null);
  const [frameWidth, setFrameWidth] = useState(0);
  const layout = useMemo(() => wrapConceptMap(layoutConceptMap(map), frameWidth), [map, frameWidth]);
  const blocksById = useMemo(() => new Map(blocks.map((block) => [block.blockId, block])), [blocks]);
  const { width, height } = layout;
  const [scale, setScale] = useState<number | undefined>(undefined);

  useLayoutEffect(() => {
    const box = frame.current;
    if (!box) return undefined;
    setFrameWidth(box.clientWidth);
    const observer = new ResizeObserver(() => setFrameWidth(box.clientWidth));
    observer.observe(box);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const box = frame.current;
    if (box) setScale(openingScale(width, box.clientWidth));
  }, [width]);

  const shown = scale ?? 1;
  const showWhole = () => {
    const box = frame.current;
    if (box) setScale(wholeMapScale(width, height, box.clientWidth, box.clientHeight));
  };
  return (
    <div className="concept-map" role="group" aria-label={name || map.title}>
      <div className="concept-map-zoom" role="group" aria-label="縮放概念圖">
        <button type="button" aria-label="縮小" onClick={() => setScale(zoomedOut(shown))}>
          −
        </button>
        <span className="concept-map-zoom-level" aria-live="polite">{`${Math.round(shown * 100)}%`}</span>
        <button type="button" aria-label="放大" onClick={() => setScale(zoomedIn(shown))}>
          ＋
        </button>
        <button type="button" onClick={showWhole}>
          顯示全圖
        </button>
      </div>
      <div className="concept-map-frame" ref={frame}>
        <div className="concept-map-sizer" style={{ width: width * shown, height: height * shown }}>
          <div className="concept-map-canvas" style={{ width, height, transform: `scale(${shown})` }}>
            <svg className="concept-map-edges" width={width} height={height} aria-hidden="true">
              <defs>
                <marker id="concept-arrow" viewBox="0 0 10 10" refX={9} refY={5} markerWidth={7} markerHeight={7} orient="auto-start-reverse">
                  <path d="M 0 0 L 10 5 L 0 10 z" fill="var(--ink-tertiary)" />
                </marker>
              </defs>
              {layout.edges.map(({ edge, path, label: at }, index) => {
                return (
                  <g key={index}>
                    <path d={path} className="concept-map-edge" markerEnd="url(#concept-arrow)" />
                    {edge.label ? (
                      <text x={at.x} y={at.y} textAnchor={at.end ? 'end' : 'middle'} dominantBaseline="central" className="concept-map-edge-label">
                        {edge.label}
                      </text>
                    ) : null}
                  </g>
                );
              })}
            </svg>
            {layout.nodes.map((placed, index) => {
              const known = placed.node.sourceBlockIds.flatMap((id) => blocksById.get(id) ?? []);
              const pages = [...new Set(known.map((block) => block.pageIndex + 1))];
              const first = known[0];
              return (
                <button
                  key={index}
                  type="button"
                  className="concept-map-node"
                  title={placed.node.label}
                  style={{ left: placed.x, top: placed.y, width: nodeWidth, height: nodeHeight }}
                  onClick={() => {
                    if (first) onJump({ blockId: first.blockId, pageIndex: first.pageIndex, excerpt: first.text });
                  }}
                >
                  <span className="concept-map-node-label">{placed.node.label}</span>
                  {pages.length > 0 ? <span className="concept-map-node-pages">第 {pages.join('、')} 頁</span> : null}
                </button>
              );
            })}
          </div>
        </div>
      </div>
    </div>
  );
}
